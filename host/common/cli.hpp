// The command-line conventions the host programs share (vexa-platform,
// chassis-sim, fwd-agent), on CLI11: help goes to standard output with exit
// status 0; a usage error is one line "<program>: <what>" followed by a
// pointer to --help, on standard error, with exit status 2. Mistakes that
// only the loaded library can reveal (a port number outside the switch) are
// usage errors of the same form.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace vexa::host
{

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

// A usage error found after parsing; main() turns it into the usage line and
// status 2.
class UsageError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The program's own arguments and those after the first "--", which belong
// to another program (the command chassis-sim runs, the plug-in's
// init_driver arguments) and are never read as options.
struct SplitArguments {
    std::vector<std::string> own;
    std::vector<std::string> rest;
    bool separator = false; // a "--" was given
};
SplitArguments split_at_separator(int argc, char **argv);

// The same settings for every program: wide help text, "-h,--help", and an
// option given twice taking its last value.
void cli_conventions(CLI::App &app);

// Parses the program's own arguments (without the program name). Returns -1
// when the program goes on, else the exit status to end with (0 after help,
// 2 after a usage error, which has been printed).
int cli_parse(CLI::App &app, const std::vector<std::string> &own);

// Prints a usage error in the shared form; returns exit_usage.
int usage_error(const std::string &program, const std::string &what);

} // namespace vexa::host
