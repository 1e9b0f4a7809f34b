// The exit status and the usage error that the programs (vexa-platform,
// chassis-sim, fwd-agent) share, for code that has no command line of its
// own to build: no CLI11 here. A usage error is one line "<program>: <what>"
// followed by a pointer to --help, on standard error, with exit status 2.
// Mistakes that only the loaded library can reveal (a port number outside
// the switch) are usage errors of the same form.
#pragma once

#include <stdexcept>
#include <string>

namespace vexa::cli
{

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// A usage error found after parsing; the program's main turns it into the
// usage line and status 2.
class UsageError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Prints a usage error in the shared form; returns exit_usage.
int usage_error(const std::string &program, const std::string &what);

} // namespace vexa::cli
