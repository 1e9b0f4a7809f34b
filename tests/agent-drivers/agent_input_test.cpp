// The stand-in agent's own refusals: sizes it cannot allocate and frame
// files it cannot send are turned into a message and an exit status, and a
// frame file is never read past the largest frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "agent_run.h"
#include "vexa_test/temp_dir.hpp"

using namespace agent_test;

namespace
{

TEST(AgentInput, PortArraySizesOutsideThe16BitPortNumbersAreRefused)
{
    // 65536 is the first value past the limit, 99999999999 does not fit 32 bits, and "lots" is no
    // number at all.
    for (const char *capacity : {"2000000000", "65536", "-1", "99999999999", "lots"}) {
        SCOPED_TRACE(capacity);
        const agent_result r = run_agent(agent_command({"--capacity", capacity}, debug_plugin));
        EXPECT_EQ(r.status, 2);
        // Searching backwards from position 0 can match only at the start, so this asks that the
        // error output begin with the message; more may follow it.
        EXPECT_EQ(r.err.rfind(std::string("fwd-agent: --capacity '") + capacity +
                                  "': a number of ports from 0 to 65535\n",
                              0),
                  0u)
            << r.err;
        EXPECT_TRUE(r.out.empty()) << "nothing loaded, nothing allocated";
    }
    // The largest accepted capacity. The plugin still reports 4 ports, so the capacity does not
    // change the count.
    const agent_result r = run_agent(agent_command({"--capacity", "65535"}, debug_plugin));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_THAT(lines_starting(r.out, "agent: discover_ports"),
                ::testing::ElementsAre("agent: discover_ports -> 0 count 4"));
}

TEST(AgentInput, FrameFilesThatCannotBeAFrameAreRefused)
{
    vexa_test::TempDir dir;
    const std::string huge = dir.put("huge.bin", "");
    // Sets the length to 1073741824 bytes without writing any data, which keeps the test quick.
    // The off_t operand makes the shift happen in that type.
    ASSERT_EQ(truncate(huge.c_str(), off_t{1} << 30), 0);
    const std::string one_too_many = dir.put("big.bin", std::string(65536, 'x'));
    // /dev/zero never ends and has no size to look up, so only a bounded read can refuse it; hence
    // "longer than" where the regular files are given their exact size.
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {"/dev/zero", "is longer than 65535 bytes"},
        {dir.path(), "is a directory"},
        {huge, "is 1073741824 bytes, more than 65535"},
        {one_too_many, "is 65536 bytes, more than 65535"},
        {dir.file("missing.bin"), "No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const agent_result r =
            run_agent(agent_command({}, debug_plugin, {"--tx-file", "1", c.file, "--start-rx"}));
        // The refusal shows in the exit status although --start-rx, given after it, succeeds.
        // ElementsAre matches the whole list, so a line about a sent frame would fail the test.
        EXPECT_EQ(r.status, 1);
        EXPECT_THAT(after_discovery(r.out),
                    ::testing::ElementsAre("agent: --tx-file: " + c.file + ": " + c.reason,
                                           "DEBUG_DRV: Fake starting RX", "agent: start_rx -> ok"))
            << "the refused frame is not sent; the later actions run";
    }
}

} // namespace
