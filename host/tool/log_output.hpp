// Where the messages of the tool and of the library go, each with its
// severity. On the console (standard error) every line says it: the tool's
// as "vexa-platform: error: ...", the library's with the word in front of
// its module tag ("warning: [x86_64_tarn_m71_q5] Thermal sensor 5 has
// failed."). To the journal (sd-journal's native protocol) or to syslog a
// message goes with its priority instead, which journalctl and syslog daemons
// show and filter by.
//
// The target is chosen once, before the library is loaded: "auto" is the
// journal when standard error is a stream the journal reads (JOURNAL_STREAM
// names its device and inode, as systemd sets it for a service), else the
// console. A message the journal does not take (or all, when its socket is
// not there) goes to standard error with its priority as a "<N>" prefix,
// which the journal reads off a stream.
#pragma once

#include <optional>
#include <string>

namespace vexa::tool
{

// syslog's priorities (sd-daemon.h's SD_CRIT ... SD_DEBUG).
enum class Severity : int {
    emergency = 0,
    alert = 1,
    critical = 2,
    error = 3,
    warning = 4,
    notice = 5,
    info = 6,
    debug = 7,
};

enum class LogTarget { console, journal, syslog };

// "auto", "console", "journal", "syslog"; auto resolved; nullopt otherwise.
std::optional<LogTarget> log_target_named(const std::string &name);
// Whether JOURNAL_STREAM names this process's standard error.
bool stderr_is_journal_stream();

void set_log_target(LogTarget target);
LogTarget log_target();

// The severity of a library message by the flag of its log call: fatal is
// critical, error, internal and bug are errors, warn a warning, msg and info
// informational, verbose and the traces debug; the syslog_* flags are their
// own levels.
Severity severity_of_flag(int flag);
// "error", "warning", "info", ...
const char *severity_word(Severity severity);
// The flag's name ("warn"), as the runtime names it.
std::string log_flag_name(int flag);

// A message of the tool's own.
void log_message(Severity severity, const std::string &text);
// A line of one of the library's logs, as its log call made it (an optional
// time stamp, the message from its module tag, a newline), with the call's
// flag.
void log_library_line(int flag, const std::string &line);

} // namespace vexa::tool
