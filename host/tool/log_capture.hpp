// The library's log messages while the tool wants to see them: every
// registered log of the loaded library writes to the capture instead of its
// own output until the capture ends, and the messages are passed on to the
// tool's log output (log_output.hpp: the console with each line's severity,
// the journal or syslog) unless the tool shows them itself. The program
// routes the library's logs so for its whole run: a capture that forwards
// and keeps nothing.
#pragma once

#include "platform.hpp"

#include "hux/log.h"

#include <string>
#include <vector>

namespace vexa::tool
{

struct LogMessage {
    std::string flag; // "error", "warn", "info", ...
    std::string text; // the message, from its module tag ("[vexalib] ...")
    int flag_value = 0;
    std::string line; // as the log call made it, for passing it on later
};

class LogCapture
{
  public:
    // forward: pass every message on to the log output as well; keep: keep
    // the messages for take().
    LogCapture(const Platform &platform, bool forward, bool keep = true);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The messages since the last call.
    std::vector<LogMessage> take();

  private:
    static void output(void *cookie, int flag, const char *line);
    struct Saved {
        hux_log *log;
        hux_log_f logf;
        void *cookie;
        const char *destination;
    };
    const Platform &platform_;
    bool forward_;
    bool keep_;
    std::vector<Saved> saved_;
    std::vector<LogMessage> messages_;
};

} // namespace vexa::tool
