// What every command does alike: reading what the command line gave it,
// writing its output, reporting a failure, reading a number.
#include "commands.hpp"
#include "log_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vexa::tool
{

Arguments::Arguments(std::span<const Option> options) : options_(options), slots_(options.size())
{
    for (size_t i = 0; i < options.size(); ++i)
        slots_[i].value = options[i].fallback;
}

const Arguments::Slot &Arguments::find(std::string_view name, Option::Kind kind) const
{
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i].name == name && options_[i].kind == kind)
            return slots_[i];
    throw std::logic_error("the command has no such argument: " + std::string(name));
}

const std::string &Arguments::value(std::string_view name) const
{
    return find(name, Option::Kind::value).value;
}

const std::vector<std::string> &Arguments::values(std::string_view name) const
{
    return find(name, Option::Kind::list).values;
}

bool Arguments::flag(std::string_view name) const
{
    return find(name, Option::Kind::flag).flag;
}

namespace
{

bool emitted = false;
std::string error_text;

// The first error of standard output, 0 while there was none.
int output_error = 0;

void note_output(bool ok)
{
    if (!ok && output_error == 0)
        output_error = errno != 0 ? errno : EIO;
}

} // namespace

void emit(const std::string &text)
{
    emitted = true;
    errno = 0;
    note_output(std::fflush(stdout) == 0);
    note_output(std::fwrite(text.data(), 1, text.size(), stdout) == text.size());
    note_output(std::fflush(stdout) == 0);
}

bool output_failed()
{
    return output_error != 0 || std::ferror(stdout);
}

int finish_output(int status)
{
    // A write that failed unseen (the library's own stream, a flush before
    // a message) left the stream's error indicator: the flush is tried
    // again for its reason.
    const bool failed_before = std::ferror(stdout);
    std::clearerr(stdout);
    errno = 0;
    note_output(std::fflush(stdout) == 0 && !failed_before);
    note_output(std::fclose(stdout) == 0);
    if (output_error == 0)
        return status;
    log_message(Severity::error, std::string("standard output: ") + std::strerror(output_error));
    return status == cli::exit_usage ? status : cli::exit_failure;
}

void report_error(const std::string &what)
{
    errno = 0;
    note_output(std::fflush(stdout) == 0);
    log_message(Severity::error, what);
    error_text += (error_text.empty() ? "" : "; ") + what;
}

bool document_emitted()
{
    return emitted;
}

std::string reported_errors()
{
    return error_text;
}

std::string error_document(const std::string &command, int status, const std::string &what)
{
    nlohmann::json doc = document(command);
    doc["status"] = status;
    doc["error"] = what;
    return json_text(doc);
}

long parse_number(const std::string &text, long lo, long hi, const std::string &what)
{
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0 || v < lo || v > hi)
        throw cli::UsageError(what + " '" + text + "': a whole number from " + std::to_string(lo) +
                              " to " + std::to_string(hi));
    return v;
}

} // namespace vexa::tool
