/*
 * Prints the two-line usage error to standard error and hands back the status to exit with.
 */
#include "cli/exit_codes.hpp"

#include <cstdio>

namespace vexa::cli
{

int usage_error(const std::string &program, const std::string &what)
{
    std::fprintf(stderr, "%s: %s\nRun '%s --help' for more information.\n", program.c_str(),
                 what.c_str(), program.c_str());
    return exit_usage;
}

} // namespace vexa::cli
