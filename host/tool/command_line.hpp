// The command line of vexa-platform: the global options, and the command
// chosen with its arguments checked. command_line.cpp builds it on CLI11
// from the commands' descriptions (commands.hpp).
#pragma once

#include "commands.hpp"

#include <string>

namespace vexa::tool
{

struct CommandLine {
    // Which library: --model, --library, or the platform of ONIE's machine
    // configuration (--machine-conf, else VEXA_MACHINE_CONF's, else
    // /etc/machine.conf).
    std::string model, library, machine_conf;
    bool json = false, metrics = false;
    std::string colour = "auto";     // auto, always, never
    std::string log_target = "auto"; // auto, console, journal, syslog
    std::string command;             // its path ("fan set"), once known
    bool uses_hardware = true;       // the command's (commands.hpp)
    Runner run;                      // the command
    // The command's, when the platform cannot be read at all (Command).
    int (*unavailable)(const std::string &why, Format format) = nullptr;
};

// Reads the command line into `line`. Returns -1 when the program goes on,
// else the exit status to end with (0 after help or the version, 2 after a
// usage error, which has been printed).
int parse_command_line(int argc, char **argv, const char *version, CommandLine &line);

} // namespace vexa::tool
