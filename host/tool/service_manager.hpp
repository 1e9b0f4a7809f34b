// What a long-running manage tells the service manager, through libsystemd's
// sd_notify(): READY=1 once the first pass is done, WATCHDOG=1 after every
// pass while the unit has a watchdog (WatchdogSec=, which systemd passes as
// WATCHDOG_USEC), STOPPING=1 when it stops, and a STATUS= line that
// `systemctl status` shows. Outside a service (no NOTIFY_SOCKET) nothing is
// sent. A pause between passes longer than half the watchdog's period sends
// keep-alives of its own: the pause is the program waiting, not hanging,
// and the watchdog is there to catch a pass that does not come back.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace vexa::tool
{

class ServiceManager
{
  public:
    ServiceManager();

    void ready(const std::string &status);
    // After a pass.
    void pass_done(const std::string &status);
    // While waiting for the next pass: a keep-alive when one is due.
    void waiting();
    void stopping(const std::string &status);

    // The watchdog's period, when the service manager watches this process.
    std::optional<std::chrono::microseconds> watchdog() const { return watchdog_; }

  private:
    void notify(const std::string &state);
    std::optional<std::chrono::microseconds> watchdog_;
    std::chrono::steady_clock::time_point last_keep_alive_;
    bool failure_said_ = false;
};

} // namespace vexa::tool
