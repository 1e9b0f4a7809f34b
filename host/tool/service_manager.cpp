/*
 * Sends state lines to the service manager over sd_notify() and keeps its watchdog fed. The
 * constructor reads the watchdog's period once. pass_done() and waiting() then share
 * last_keep_alive_, so a pause is measured from the latest keep-alive of either.
 */
#include "service_manager.hpp"

#include "log_output.hpp"

#include <systemd/sd-daemon.h>

#include <cstdint>
#include <cstring>

namespace vexa::tool
{

ServiceManager::ServiceManager() : last_keep_alive_(std::chrono::steady_clock::now())
{
    uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0)
        watchdog_ = std::chrono::microseconds(usec);
}

void ServiceManager::notify(const std::string &state)
{
    // The 0 leaves NOTIFY_SOCKET in the environment, which later calls need.
    const int rv = sd_notify(0, state.c_str());
    if (rv < 0 && !failure_said_) {
        failure_said_ = true;
        log_message(Severity::warning,
                    std::string("cannot notify the service manager: ") + std::strerror(-rv));
    }
}

void ServiceManager::ready(const std::string &status)
{
    notify("READY=1\nSTATUS=" + status);
}

void ServiceManager::pass_done(const std::string &status)
{
    if (watchdog_) {
        notify("WATCHDOG=1\nSTATUS=" + status);
        last_keep_alive_ = std::chrono::steady_clock::now();
    } else {
        notify("STATUS=" + status);
    }
}

void ServiceManager::waiting()
{
    if (!watchdog_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // With a period of 30 s a keep-alive is due 15 s after the last, so waiting() has to be called
    // often enough not to miss the other half.
    if (now - last_keep_alive_ >= *watchdog_ / 2) {
        notify("WATCHDOG=1");
        last_keep_alive_ = now;
    }
}

void ServiceManager::stopping(const std::string &status)
{
    notify("STOPPING=1\nSTATUS=" + status);
}

} // namespace vexa::tool
