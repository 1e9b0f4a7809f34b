// What every command does alike: writing its output, reporting a failure,
// reading a number from the command line.
#include "commands.hpp"

#include "cli.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vexa::tool
{

void emit(const std::string &text)
{
    std::fflush(stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void report_error(const std::string &what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "vexa-platform: %s\n", what.c_str());
}

long parse_number(const std::string &text, long lo, long hi, const std::string &what)
{
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0 || v < lo || v > hi)
        throw host::UsageError(what + " '" + text + "': a whole number from " + std::to_string(lo) +
                               " to " + std::to_string(hi));
    return v;
}

} // namespace vexa::tool
