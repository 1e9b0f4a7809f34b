// The debug driver as the stand-in agent drives it: every hook's line on
// standard output, the identifiers it hands out, and its discovery reports.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "agent_run.h"

using namespace agent_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{

// 60-byte IPv4 frame from 02:00:00:00:00:01 to 0a:0b:0c:0d:0e:0f.
const std::string ipv4_frame = "0a0b0c0d0e0f"
                               "020000000001"
                               "0800" +
                               std::string(92, '0');

// Words after "--" reach the driver's init hook as arguments numbered from 0. "beta gamma"
// contains a space, so its single output line shows that an argument is passed on whole and not
// split.
TEST(DebugDriver, InitDriverPrintsEveryArgument)
{
    auto args = agent_command({}, debug_plugin);
    // agent_command has no parameter for driver arguments, so "--" and what follows it are
    // appended to the finished command, behind the plug-in path.
    args.insert(args.end(), {"--", "alpha", "beta gamma"});
    const agent_result r = run_agent(args);
    EXPECT_EQ(r.status, 0);
    // This has to be an ASSERT: with fewer than three lines, begin() + 3 below would run past the
    // end of the vector.
    ASSERT_GE(r.out.size(), 3u);
    // Only the first three lines are compared because the discovery output follows them.
    EXPECT_THAT(std::vector<std::string>(r.out.begin(), r.out.begin() + 3),
                ElementsAre("DEBUG_DRV:  arg 0 = alpha", "DEBUG_DRV:  arg 1 = beta gamma",
                            "agent: init_driver -> 0"));
}

// Ports count from 1 and internal numbers from 100, so port N gets 100 + N - 1: port 1 gives 100
// and port 4 gives 103. The entry lines do not show the internal number, so the test reads it from
// the identifier returned when an L3 interface is added.
TEST(DebugDriver, DiscoveryInventsFourPortsWithInternalNumbersFrom100)
{
    // Capacity 4 is the exact fit for the default four ports. One less makes discovery fail, which
    // DebugDiscoveryTooSmall covers.
    const agent_result r =
        run_agent(agent_command({"--capacity", "4"}, debug_plugin,
                                {"--add-intf", "1", "02:00:00:00:00:01", "1500", "10.0.0.1",
                                 "--add-intf", "4", "02:00:00:00:00:04", "1500", "10.0.0.4"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(lines_starting(r.out, "agent: discover_ports"),
                ElementsAre("agent: discover_ports -> 0 count 4"));
    EXPECT_THAT(lines_starting(r.out, "agent: entry"),
                ElementsAre("agent: entry 0 port 1 name port1", "agent: entry 1 port 2 name port2",
                            "agent: entry 2 port 3 name port3",
                            "agent: entry 3 port 4 name port4"));
    // The L3 interface of a port is named by the port's internal number.
    EXPECT_THAT(lines_starting(r.out, "agent: add_l3_v4_interface"),
                ElementsAre("agent: add_l3_v4_interface -> 0 id 100",
                            "agent: add_l3_v4_interface -> 0 id 103"));
}

// The offset replaces the default 100, so port 2 gets 200 + 2 - 1 = 201. Capacity 2 would be too
// small for the default four ports, so success also proves that the new count was in place before
// discovery ran.
TEST(DebugDriver, AgentSetsPortCountAndInternalOffsetBeforeDiscovery)
{
    const agent_result r = run_agent(
        agent_command({"--set", "fake_ports=2", "--set", "internal_offset=200", "--capacity", "2"},
                      debug_plugin, {"--add-intf", "2", "02:00:00:00:00:02", "1500", "10.0.0.2"}));
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(
        lines_starting(r.out, "agent: entry"),
        ElementsAre("agent: entry 0 port 1 name port1", "agent: entry 1 port 2 name port2"));
    EXPECT_THAT(lines_starting(r.out, "agent: add_l3_v4_interface"),
                ElementsAre("agent: add_l3_v4_interface -> 0 id 201"));
}

// Zero ports counts as success: the hook returns 0, the count comes back as 0 and the agent exits
// with status 0, unlike the -1 and status 1 of an array that is too small.
TEST(DebugDriver, NoFakePortsIsAnEmptyDiscovery)
{
    const agent_result r = run_agent(agent_command({"--set", "fake_ports=0"}, debug_plugin));
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(lines_starting(r.out, "agent: discover_ports"),
                ElementsAre("agent: discover_ports -> 0 count 0"));
    EXPECT_THAT(lines_starting(r.out, "agent: entry"), IsEmpty());
}

TEST(DebugDriver, AgentTransmitsAFrameReadFromAFile)
{
    // mkstemp overwrites the six X characters with a unique suffix, so the path must be a writable
    // array and not a pointer to a literal.
    char path[] = "/tmp/fwd-agent-frame-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    // The initialiser gives the 14 header bytes in wire order: destination 01:80:c2:00:00:0e,
    // source 02:00:00:00:00:07, EtherType 0x88cc. The other 50 bytes are zero. The driver's line
    // prints the source first, so the addresses appear swapped against this order.
    const unsigned char frame[64] = {0x01, 0x80, 0xc2, 0, 0,    0x0e, 0x02,
                                     0,    0,    0,    0, 0x07, 0x88, 0xcc};
    ASSERT_EQ(::write(fd, frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
    ::close(fd);
    // The agent opens the file by its path, so the file is written and closed before the run and
    // removed only after it.
    const agent_result r = run_agent(agent_command({}, debug_plugin, {"--tx-file", "4", path}));
    ::unlink(path);
    EXPECT_EQ(r.status, 0);
    // The debug driver returns 0 for a transmission, not the number of bytes; the virtual-ethernet
    // driver returns the byte count.
    EXPECT_THAT(after_discovery(r.out),
                ElementsAre("DEBUG_DRV:  fake sending packet from port port4 to ASIC: "
                            "02:00:00:00:00:07 -> 01:80:c2:00:00:0e :: (0x88cc) 64 bytes",
                            "agent: tx_pkt port 4 64 bytes -> 0"));
}

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits (or underscores).
struct hook_case {
    const char *name;
    std::vector<std::string> actions;
    std::vector<std::string> expected; // standard output after discovery
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const hook_case &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture holds no state; it only binds the parameter type. Each case runs its own agent, so
// identifiers start afresh in every row.
class DebugHookLines : public ::testing::TestWithParam<hook_case>
{
};

TEST_P(DebugHookLines, PrintsExactly)
{
    const hook_case &c = GetParam();
    const agent_result r = run_agent(agent_command({}, debug_plugin, c.actions));
    EXPECT_EQ(r.status, 0);
    // The rest of the output must match line for line and in order, so an additional line fails
    // the case as surely as a missing one.
    EXPECT_THAT(after_discovery(r.out), ElementsAreArray(c.expected));
    EXPECT_EQ(r.err, "");
}

// Text is compared exactly, including the two spaces in some driver lines. Fourteen bytes is the
// shortest frame whose header is decoded; 13 and 0 bytes take the "too short" branch, yet still
// return 0. Next-hop identifiers start at 0: two adds give 0 and 1, and after both are deleted the
// next add gives 2. Deleting interface 102 or routing through next hop 7 succeeds although nothing
// in that run created them, so the driver does not look identifiers up.
INSTANTIATE_TEST_SUITE_P(
    Hooks, DebugHookLines,
    ::testing::Values(
        hook_case{"StartAndStopRx",
                  {"--start-rx", "--stop-rx"},
                  {"DEBUG_DRV: Fake starting RX", "agent: start_rx -> ok",
                   "DEBUG_DRV: Fake stoping RX", "agent: stop_rx -> ok"}},
        hook_case{"TxShowsAddressesEtherTypeAndLength",
                  {"--tx", "2", ipv4_frame},
                  {"DEBUG_DRV:  fake sending packet from port port2 to ASIC: 02:00:00:00:00:01 -> "
                   "0a:0b:0c:0d:0e:0f :: (0x0800) 60 bytes",
                   "agent: tx_pkt port 2 60 bytes -> 0"}},
        hook_case{"TxEtherTypeHasFourDigits",
                  {"--tx", "1",
                   "ffffffffffff"
                   "0a0000000002"
                   "0042"},
                  {"DEBUG_DRV:  fake sending packet from port port1 to ASIC: 0a:00:00:00:00:02 -> "
                   "ff:ff:ff:ff:ff:ff :: (0x0042) 14 bytes",
                   "agent: tx_pkt port 1 14 bytes -> 0"}},
        hook_case{"TxShortFrameIsNotReadBeyondItsLength",
                  {"--tx", "1",
                   "ffffffffffff"
                   "0a0000000002"
                   "08"},
                  {"DEBUG_DRV:  fake sending packet from port port1 to ASIC: frame too short for "
                   "an Ethernet header :: 13 bytes",
                   "agent: tx_pkt port 1 13 bytes -> 0"}},
        hook_case{"TxEmptyFrame",
                  {"--tx", "3", ""},
                  {"DEBUG_DRV:  fake sending packet from port port3 to ASIC: frame too short for "
                   "an Ethernet header :: 0 bytes",
                   "agent: tx_pkt port 3 0 bytes -> 0"}},
        hook_case{"AddL3InterfaceOnPort3Gets102",
                  {"--add-intf", "3", "02:11:22:33:44:55", "9000", "10.20.30.1"},
                  {"DEBUG_DRV: Fake adding L3 Interface: mac=02:11:22:33:44:55 ip=10.20.30.1 on "
                   "port port3 with mtu 9000",
                   "agent: add_l3_v4_interface -> 0 id 102"}},
        hook_case{
            "DeleteL3Interface",
            {"--del-intf", "102"},
            {"DEBUG_DRV: Fake deleting L3 Interface by ID: 102", "agent: del_l3_interface -> 0"}},
        hook_case{"NextHopIdentifiersCountUpAndAreNeverReused",
                  {"--add-next-hop", "102", "02:aa:bb:cc:dd:01", "--add-next-hop", "102",
                   "02:aa:bb:cc:dd:02", "--del-next-hop", "1", "--del-next-hop", "0",
                   "--add-next-hop", "101", "02:aa:bb:cc:dd:03"},
                  {"DEBUG_DRV: Fake adding L3 NextHop: next_hop_mac=02:aa:bb:cc:dd:01 on L3 "
                   "interface 102",
                   "agent: add_l3_v4_next_hop -> 0 id 0",
                   "DEBUG_DRV: Fake adding L3 NextHop: next_hop_mac=02:aa:bb:cc:dd:02 on L3 "
                   "interface 102",
                   "agent: add_l3_v4_next_hop -> 0 id 1",
                   "DEBUG_DRV: Fake deleting L3 Next Hop by ID: 1", "agent: del_l3_next_hop -> 0",
                   "DEBUG_DRV: Fake deleting L3 Next Hop by ID: 0", "agent: del_l3_next_hop -> 0",
                   "DEBUG_DRV: Fake adding L3 NextHop: next_hop_mac=02:aa:bb:cc:dd:03 on L3 "
                   "interface 101",
                   "agent: add_l3_v4_next_hop -> 0 id 2"}},
        hook_case{"RoutesShowOctetsInMemoryOrder",
                  {"--add-route", "10.20.30.1", "255.255.255.0", "7", "--del-route", "10.20.30.1",
                   "255.255.255.0", "7"},
                  {"DEBUG_DRV: Fake adding L3 v4 route: 10.20.30.1/255.255.255.0 --> "
                   "next_hop_id=7",
                   "agent: add_l3_v4_route -> 0",
                   "DEBUG_DRV: Fake deleting L3 v4 route: 10.20.30.1/255.255.255.0 --> "
                   "next_hop_id=7",
                   "agent: del_l3_v4_route -> 0"}}),
    [](const auto &test_info) { return std::string(test_info.param.name); });

// The threshold is text because it goes straight onto the agent's command line; the flag tells
// whether the error report is expected at that level.
struct threshold_case {
    const char *threshold;
    bool reported;
};

void PrintTo(const threshold_case &c, std::ostream *os)
{
    *os << "threshold " << c.threshold;
}

class DebugDiscoveryTooSmall : public ::testing::TestWithParam<threshold_case>
{
};

// Four ports are wanted and three slots offered, so discovery fails at every threshold tested. The
// threshold changes only what appears on standard error, not the result or the exit status.
TEST_P(DebugDiscoveryTooSmall, FailsAndReportsOnlyUpToThreshold4)
{
    const agent_result r = run_agent(
        agent_command({"--threshold", GetParam().threshold, "--capacity", "3"}, debug_plugin));
    EXPECT_EQ(r.status, 1);
    // The count still shows the capacity of 3 that was passed in; a failed discovery does not
    // replace it with the wanted 4.
    EXPECT_THAT(lines_starting(r.out, "agent: discover_ports"),
                ElementsAre("agent: discover_ports -> -1 count 3"));
    EXPECT_THAT(lines_starting(r.out, "agent: entry"), IsEmpty()) << "nothing is allocated";
    // The expected message starts with a space of its own, in addition to the one that ends the
    // report prefix which report_messages strips.
    if (GetParam().reported)
        EXPECT_THAT(report_messages(r.err, "ERR", "debug_drv"),
                    ElementsAre(" need to pre-allocate more ports: want 4 got 3"));
    else
        EXPECT_EQ(r.err, "");
}

// Thresholds 4 and 5 sit on either side of the limit: 4 is the last that lets the error through, 5
// the first that silences it.
INSTANTIATE_TEST_SUITE_P(Thresholds, DebugDiscoveryTooSmall,
                         ::testing::Values(threshold_case{"0", true}, threshold_case{"4", true},
                                           threshold_case{"5", false}),
                         [](const auto &test_info) {
                             return std::string("Threshold") + test_info.param.threshold;
                         });

} // namespace
