// One style of command line across vexa-platform, chassis-sim and fwd-agent:
// --help on standard output with status 0, a usage error as one line naming
// the program and a pointer to --help on standard error with status 2, and
// nothing on standard output then.
#include "tool_run.hpp"

#include <gtest/gtest.h>

namespace cli_cases
{

using namespace tool_test;

const std::string agent = build::fwd_agent;
const std::string debug_plugin = build::debug_plugin;

TEST(CommandLines, HelpAndUsageErrorsInOneStyle)
{
    const struct {
        std::string program, name, help_has, bad, message;
    } cases[] = {
        {program, "vexa-platform", "--machine-conf", "--frobnicate",
         "The following argument was "
         "not expected: --frobnicate"},
        {chassis_sim, "chassis-sim", "--from-dump", "--model c -- true",
         "--model: c not in {a,b,bare}"},
        {chassis_sim, "chassis-sim", "--transport", "--model a", "no command given (after \"--\")"},
        {agent, "fwd-agent", "--tap-fail-at", "--capacity lots " + debug_plugin,
         "--capacity 'lots': a number of ports from 0 to 65535"},
        {agent, "fwd-agent", "--add-next-hop", "", "plugin is required"},
        {agent, "fwd-agent", "--del-route", debug_plugin + " --tx 1",
         "--tx: 2 required PORT HEXBYTES missing"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name + " " + c.bad);
        const Result help = run(c.program + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find(c.help_has), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
        const Result bad = run(c.program + " " + c.bad);
        EXPECT_EQ(bad.status, 2);
        EXPECT_EQ(bad.err, c.name + ": " + c.message + "\nRun '" + c.name +
                               " --help' for more information.\n");
        EXPECT_EQ(bad.out, "");
    }
}

// An option given twice takes its last value in all three.
TEST(CommandLines, TheLastOfARepeatedOptionCounts)
{
    const Result r = run(chassis_sim + " --model b --model a -- " + program +
                         " --model b --model a --json show psu");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"name\": \"x86-64-tarn-m71-q5-r0\""), std::string::npos) << r.out;
    const Result a = run(agent + " --capacity 2 --capacity 8 " + debug_plugin);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_NE(a.out.find("agent: discover_ports -> 0 count 4\n"), std::string::npos) << a.out;
}

} // namespace cli_cases
