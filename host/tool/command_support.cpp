// What every command does alike: reading what the command line gave it,
// writing its output, reporting a failure, reading a number.
#include "commands.hpp"
#include "log_output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
std::string errors;

} // namespace

void emit(const std::string &text)
{
    emitted = true;
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void report_error(const std::string &what)
{
    log_message(Severity::error, what);
    errors += (errors.empty() ? "" : "; ") + what;
}

bool document_emitted()
{
    return emitted;
}

std::string reported_errors()
{
    return errors;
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
