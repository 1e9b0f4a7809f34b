// The command-line conventions the programs share (vexa-platform,
// chassis-sim, fwd-agent), on CLI11: help goes to standard output with exit
// status 0; a usage error is reported as exit_codes.hpp says, with status 2;
// an option given twice takes its last value. Only the code that builds a
// program's command line includes this header.
#pragma once

#include "cli/exit_codes.hpp"

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace vexa::cli
{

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

} // namespace vexa::cli
