// Shared helpers of the agent-driven plug-in tests.
#ifndef TESTS_AGENT_DRIVERS_AGENT_RUN_H
#define TESTS_AGENT_DRIVERS_AGENT_RUN_H

#include <string>
#include <vector>

#include "agent_process.h"
#include "build_paths.hpp"

namespace agent_test
{

inline const std::string agent_path = build::fwd_agent;
inline const std::string debug_plugin = build::debug_plugin;
inline const std::string veth_plugin = build::veth_plugin;

// fwd-agent OPTIONS... PLUGIN ACTIONS...
inline std::vector<std::string> agent_command(const std::vector<std::string> &options,
                                              const std::string &plugin,
                                              const std::vector<std::string> &actions = {})
{
    std::vector<std::string> args{agent_path};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(plugin);
    args.insert(args.end(), actions.begin(), actions.end());
    return args;
}

// The lines after the agent's discovery block (its result and port entries).
inline std::vector<std::string> after_discovery(const std::vector<std::string> &lines)
{
    size_t i = 0;
    while (i < lines.size() && !lines[i].starts_with("agent: discover_ports"))
        ++i;
    if (i < lines.size())
        ++i;
    while (i < lines.size() && lines[i].starts_with("agent: entry"))
        ++i;
    return {lines.begin() + static_cast<long>(i), lines.end()};
}

inline std::vector<std::string> lines_starting(const std::vector<std::string> &lines,
                                               const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &line : lines)
        if (line.starts_with(prefix))
            found.push_back(line);
    return found;
}

// The lines of a text, without their newlines.
std::vector<std::string> split_lines(const std::string &text);

// The messages of a driver's reports on standard error, one per line, each
// checked for its prefix "KIND: " + source right-aligned in 20 columns + ":"
// + line number left-aligned in 4 + ":: ". A line without that prefix comes
// back whole, marked "not a report: ".
std::vector<std::string> report_messages(const std::string &err, const std::string &kind,
                                         const std::string &source);

// Why no tap interface can be made here, or empty when one can.
std::string tap_unavailable_reason();

} // namespace agent_test

#endif
