/*
 * Formats messages and sends them to the one target held for the whole process. The tool's own
 * messages and the library's lines enter by separate functions, the latter first being split into
 * stamp, module and message and having their flag mapped to a severity. Both then take the same
 * path: coloured text on the console, or the journal or syslog, with standard error as the
 * fallback when the journal does not accept a message. The target has to be set before the first
 * message that should follow it.
 */
#include "log_output.hpp"

#include "hux/log.h"

#include <sys/stat.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vexa::tool
{

namespace
{

// Read without a lock by each message, so it should be settled before other threads log.
LogTarget target = LogTarget::console;

// openlog keeps this pointer instead of copying the string, so it needs static storage.
const char *const identifier = "vexa-platform";
// Where the journal takes messages in its native protocol.
const char *const journal_socket = "/run/systemd/journal/socket";

// The word coloured on a terminal, as the library colours its lines.
std::string word_on_console(Severity severity)
{
    const char *word = severity_word(severity);
    const char *no_colour = std::getenv("NO_COLOR");
    // Larger numbers are milder, so notice, info and debug stay plain, warning is yellow and error
    // or worse is red. An empty NO_COLOR counts as unset.
    if (!isatty(STDERR_FILENO) || (no_colour != nullptr && *no_colour != '\0') ||
        severity > Severity::warning)
        return word;
    return std::string(severity == Severity::warning ? "\033[33m" : "\033[31m") + word + "\033[0m";
}

void to_stderr(const std::string &line)
{
    // Output buffered so far goes out first, which keeps the order right when both streams end in
    // the same place.
    std::fflush(stdout);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// A line the journal does not take: on standard error with the priority in
// front, which the journal reads off a stream.
void to_stderr_with_priority(Severity severity, const std::string &line)
{
    // An error, for instance, starts with "<3>".
    to_stderr("<" + std::to_string(static_cast<int>(severity)) + ">" + line);
}

// Sends to the journal, or syslog; false when the journal refused it.
bool to_system_log(Severity severity, const std::string &message, const std::string &module,
                   int flag)
{
    const int priority = static_cast<int>(severity);
    if (target == LogTarget::syslog) {
        static bool opened = false;
        // The connection is set up once, on the first syslog message.
        if (!opened) {
            openlog(identifier, LOG_PID, LOG_DAEMON);
            opened = true;
        }
        ::syslog(priority, "%s", message.c_str());
        return true;
    }
    // libsystemd drops a message silently when the journal's socket is not
    // there (a container, a system without journald): such messages take
    // the stream instead.
    static const bool journal_there = access(journal_socket, F_OK) == 0;
    // The socket is looked for only once, so one that appears later is not used by this process.
    // On false the caller writes to standard error.
    if (!journal_there)
        return false;
    int rv = 0;
    // An empty module marks a message of the tool's own, which goes without the module and flag
    // fields; the flag argument is then ignored.
    if (module.empty())
        rv = sd_journal_send("MESSAGE=%s", message.c_str(), "PRIORITY=%d", priority,
                             "SYSLOG_IDENTIFIER=%s", identifier, nullptr);
    else
        rv = sd_journal_send("MESSAGE=%s", message.c_str(), "PRIORITY=%d", priority,
                             "SYSLOG_IDENTIFIER=%s", identifier, "VEXA_MODULE=%s", module.c_str(),
                             "VEXA_LOG_FLAG=%s", log_flag_name(flag).c_str(), nullptr);
    // sd_journal_send returns a negative errno value on failure.
    return rv >= 0;
}

} // namespace

std::string log_flag_name(int flag)
{
    switch (flag) {
#define VEXA_FLAG_CASE__(id, name, value, desc)                                                    \
    case value:                                                                                    \
        return name;
        // Expands to one case for each entry of the runtime's own flag table, so the names follow
        // that header without a second list here.
        HUX_LOG_FLAG_ENTRIES(VEXA_FLAG_CASE__)
#undef VEXA_FLAG_CASE__
    default:
        return "flag-" + std::to_string(flag);
    }
}

bool stderr_is_journal_stream()
{
    const char *stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr)
        return false;
    // "DEVICE:INODE", both decimal.
    const auto number = [](const char *&p, char end, unsigned long long &value) {
        // strtoull would accept leading blanks or a sign; demanding a digit first rules these out.
        if (*p < '0' || *p > '9')
            return false;
        // strtoull sets errno on overflow but never clears it, so an older value would look like a
        // failure.
        errno = 0;
        char *stop = nullptr;
        value = std::strtoull(p, &stop, 10);
        p = stop;
        return errno == 0 && *stop == end;
    };
    unsigned long long device = 0, inode = 0;
    const char *p = stream;
    // With "8:1234" the first call stops at the colon, ++p steps over it, and the second must
    // reach the end of the string. The increment runs only if the first call succeeded.
    if (!number(p, ':', device) || !number(++p, '\0', inode))
        return false;
    struct stat st {
    };
    // The variable is inherited and may be stale: once standard error is redirected, device or
    // inode differ and the answer is false.
    return fstat(STDERR_FILENO, &st) == 0 && static_cast<unsigned long long>(st.st_dev) == device &&
           static_cast<unsigned long long>(st.st_ino) == inode;
}

std::optional<LogTarget> log_target_named(const std::string &name)
{
    // Resolved at this call, so redirecting standard error later does not change the target.
    if (name == "auto")
        return stderr_is_journal_stream() ? LogTarget::journal : LogTarget::console;
    if (name == "console")
        return LogTarget::console;
    if (name == "journal")
        return LogTarget::journal;
    if (name == "syslog")
        return LogTarget::syslog;
    return std::nullopt;
}

void set_log_target(LogTarget t)
{
    target = t;
}

LogTarget log_target()
{
    return target;
}

Severity severity_of_flag(int flag)
{
    // Relies on the syslog flags being consecutive and in syslog's order: the flag three above
    // EMERG gives 3, error.
    if (flag >= HUX_LOG_FLAG_SYSLOG_EMERG && flag <= HUX_LOG_FLAG_SYSLOG_DEBUG)
        return static_cast<Severity>(flag - HUX_LOG_FLAG_SYSLOG_EMERG);
    switch (flag) {
    case HUX_LOG_FLAG_FATAL:
        return Severity::critical;
    case HUX_LOG_FLAG_ERROR:
    case HUX_LOG_FLAG_INTERNAL:
    case HUX_LOG_FLAG_BUG:
        return Severity::error;
    case HUX_LOG_FLAG_WARN:
        return Severity::warning;
    case HUX_LOG_FLAG_MSG:
    case HUX_LOG_FLAG_INFO:
        return Severity::info;
    // Flags without a case of their own, unknown ones included, end up here as the mildest level.
    default:
        return Severity::debug;
    }
}

const char *severity_word(Severity severity)
{
    static const char *const words[] = {"emergency", "alert",  "critical", "error",
                                        "warning",   "notice", "info",     "debug"};
    const int i = static_cast<int>(severity);
    // The range check guards the table against a Severity cast from an arbitrary integer.
    return i >= 0 && i < 8 ? words[i] : "debug";
}

void log_message(Severity severity, const std::string &text)
{
    // The severity word is coloured only on the console; the fallback uses the plain word behind
    // its priority prefix.
    if (target == LogTarget::console)
        to_stderr(std::string(identifier) + ": " + word_on_console(severity) + ": " + text + "\n");
    else if (!to_system_log(severity, text, "", 0))
        to_stderr_with_priority(severity, std::string(identifier) + ": " + severity_word(severity) +
                                              ": " + text + "\n");
}

void log_library_line(int flag, const std::string &line)
{
    // A view into line, so trimming copies nothing.
    std::string_view text = line;
    while (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    // A line of nothing but newlines is dropped for every target.
    if (text.empty())
        return;
    // The time stamp the log may put in front, and the message from its
    // module tag ("[vexalib] ...") on.
    const size_t tag = text.find('[');
    // "10:02 [vexalib] bad" splits into the stamp "10:02 " and the message "[vexalib] bad".
    // Without a '[' the stamp is empty and the whole text is the message.
    const std::string_view stamp = text.substr(0, tag == std::string_view::npos ? 0 : tag);
    const std::string message(text.substr(stamp.size()));
    const size_t tag_end = message.find(']');
    // The module is what stands between the brackets, here "vexalib"; a line with no complete tag
    // is filed under "library".
    const std::string module = message.starts_with('[') && tag_end != std::string::npos
                                   ? message.substr(1, tag_end - 1)
                                   : std::string("library");
    const Severity severity = severity_of_flag(flag);
    // The stamp is kept on standard error but left out for the journal and syslog, which record a
    // time themselves.
    if (target == LogTarget::console)
        to_stderr(std::string(stamp) + word_on_console(severity) + ": " + message + "\n");
    else if (!to_system_log(severity, message, module, flag))
        to_stderr_with_priority(severity, std::string(stamp) + severity_word(severity) + ": " +
                                              message + "\n");
}

} // namespace vexa::tool
