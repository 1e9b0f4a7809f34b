// The virtual-ethernet driver as the stand-in agent drives it: taps made in
// discovery, discovery failures, and frames that leave a real tap interface.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "agent_run.h"

using namespace agent_test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace
{

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would go on. The do-while makes it a single
// statement.
#define REQUIRE_TAP()                                                                              \
    do {                                                                                           \
        if (const std::string reason = tap_unavailable_reason(); !reason.empty())                  \
            GTEST_SKIP() << reason;                                                                \
    } while (0)

// "agent: tap vxtapN for port P" -> vxtapN
std::vector<std::string> tap_names(const std::vector<std::string> &lines)
{
    std::vector<std::string> names;
    const std::string head = "agent: tap ";
    for (const std::string &line : lines) {
        // Both marks are required, so other agent lines are passed over. In "agent: tap vxtap0 for
        // port 1" the head is 11 characters long and the second mark starts at 17, which leaves
        // the six characters "vxtap0".
        const size_t end = line.find(" for port ");
        if (line.starts_with(head) && end != std::string::npos)
            names.push_back(line.substr(head.size(), end - head.size()));
    }
    return names;
}

// With vports=0 discovery succeeds without making a tap, so this test needs no REQUIRE_TAP and can
// compare the complete output. The arguments stand last on the command line, yet their lines come
// first because the init hook runs before discovery.
TEST(VethDriver, InitDriverAndRxLines)
{
    auto args = agent_command({"--set", "vports=0"}, veth_plugin, {"--start-rx", "--stop-rx"});
    args.insert(args.end(), {"--", "one", "two"});
    const agent_result r = run_agent(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_THAT(r.out, ElementsAre("VETH_DRV:  arg 0 = one", "VETH_DRV:  arg 1 = two",
                                   "agent: init_driver -> 0", "agent: discover_ports -> 0 count 0",
                                   "VETH_DRV: Fake starting RX", "agent: start_rx -> ok",
                                   "VETH_DRV: Fake stoping RX", "agent: stop_rx -> ok"));
}

// The capacity is checked before any tap is made, so this runs where taps are unavailable.
// Threshold 4 still lets error reports through but hides the debug traces, which appear only at 0
// and 1.
TEST(VethDriver, ArrayTooSmallFailsBeforeCreatingAnyTap)
{
    const agent_result r =
        run_agent(agent_command({"--threshold", "4", "--capacity", "2"}, veth_plugin));
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(tap_names(r.out), IsEmpty());
    EXPECT_THAT(lines_starting(r.out, "agent: discover_ports"),
                ElementsAre("agent: discover_ports -> -1 count 2"));
    EXPECT_THAT(report_messages(r.err, "ERR", "veth"),
                ElementsAre(" need to pre-allocate more ports: want 4 got 2"));
}

// Capacity 8 is more than the four ports need, so a count of 4 shows that success replaces the
// capacity with the number of ports made. Threshold 0 brings out the debug traces checked at the
// end.
TEST(VethDriver, DiscoveryMakesOneTapPerPort)
{
    REQUIRE_TAP();
    const agent_result r =
        run_agent(agent_command({"--threshold", "0", "--capacity", "8"}, veth_plugin));
    EXPECT_EQ(r.status, 0);
    const std::vector<std::string> taps = tap_names(r.out);
    ASSERT_THAT(taps, SizeIs(4));
    EXPECT_THAT(lines_starting(r.out, "agent: discover_ports"),
                ElementsAre("agent: discover_ports -> 0 count 4"));
    EXPECT_THAT(lines_starting(r.out, "agent: entry"),
                ElementsAre("agent: entry 0 port 1 name port1", "agent: entry 1 port 2 name port2",
                            "agent: entry 2 port 3 name port3",
                            "agent: entry 3 port 4 name port4"));
    // Each port's debug trace names its tap and its port.
    std::vector<std::string> expected;
    // Tap names are not known in advance, so the expected traces are built from the names the
    // agent printed. The first tap belongs to port1, hence i + 1.
    for (size_t i = 0; i < taps.size(); ++i)
        expected.push_back(" created port " + taps[i] + " for port port" + std::to_string(i + 1));
    EXPECT_THAT(report_messages(r.err, "DBG", "veth"), ElementsAreArray(expected));
}

// The third of four taps is made to fail. The driver stops there, returns -1 and leaves ports 1
// and 2 in the array, where the agent still finds them.
TEST(VethDriver, FailedThirdTapKeepsTheFirstTwoPorts)
{
    REQUIRE_TAP();
    const agent_result r = run_agent(
        agent_command({"--threshold", "4", "--capacity", "8", "--tap-fail-at", "3"}, veth_plugin));
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(tap_names(r.out), SizeIs(2));
    // The count keeps the capacity the agent passed in.
    EXPECT_THAT(lines_starting(r.out, "agent: discover_ports"),
                ElementsAre("agent: discover_ports -> -1 count 8"));
    // Two entries against a count of 8: after a failure the count does not tell how many records
    // were filled.
    EXPECT_THAT(
        lines_starting(r.out, "agent: entry"),
        ElementsAre("agent: entry 0 port 1 name port1", "agent: entry 1 port 2 name port2"));
    // The code returned by the failed tap creation, -5, appears in the message, while the hook
    // itself returns -1.
    EXPECT_THAT(report_messages(r.err, "ERR", "veth"),
                ElementsAre(" failed to create veth tap interface: -5"));
}

// A packet socket on one interface that sees the frames arriving there.
class packet_socket
{
  public:
    explicit packet_socket(const std::string &ifname)
    {
        // Packet sockets take the protocol in network byte order, hence htons. ETH_P_ALL accepts
        // frames of every EtherType.
        fd_ = ::socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
        sockaddr_ll addr{};
        addr.sll_family = AF_PACKET;
        addr.sll_protocol = htons(ETH_P_ALL);
        addr.sll_ifindex = static_cast<int>(if_nametoindex(ifname.c_str()));
        // if_nametoindex returns 0 for an unknown name, and binding to index 0 would mean every
        // interface, so the index must be positive. A constructor cannot return a failure; callers
        // ask bound() instead.
        bound_ = fd_ >= 0 && addr.sll_ifindex > 0 &&
                 ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    // A copy would close the same descriptor a second time.
    packet_socket(const packet_socket &) = delete;
    packet_socket &operator=(const packet_socket &) = delete;
    ~packet_socket()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool bound() const { return bound_; }

    // The next frame that arrived on the interface (the kernel's own
    // outgoing frames are passed over), or nothing within the time-out.
    std::optional<std::vector<uint8_t>> receive(int timeout_ms = 5000)
    {
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            // Zero is the time-out and a negative result an error; both end the search. The
            // time-out starts again on each pass, after a frame that was skipped.
            if (::poll(&p, 1, timeout_ms) <= 0)
                return std::nullopt;
            std::vector<uint8_t> frame(65536);
            sockaddr_ll from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, frame.data(), frame.size(), 0,
                                         reinterpret_cast<sockaddr *>(&from), &len);
            // The agent may end, and its tap go away, before the frame is
            // read: the socket then reports ENETDOWN once, ahead of the
            // frames still queued.
            if (n < 0 && errno == ENETDOWN)
                continue;
            if (n < 0)
                return std::nullopt;
            // What the agent writes to its tap descriptor enters the kernel as received traffic on
            // that interface. Frames the kernel sends out through the tap are marked outgoing and
            // could otherwise be taken for the expected one.
            if (from.sll_pkttype == PACKET_OUTGOING)
                continue;
            // The buffer was sized for the largest read, so it is cut to the received length to
            // make the comparison with the sent frame exact.
            frame.resize(static_cast<size_t>(n));
            return frame;
        }
    }

  private:
    int fd_ = -1;
    bool bound_ = false;
};

// At each threshold the frame itself must go through; the flag only tells whether the driver's
// debug traces are expected.
struct tx_case {
    const char *threshold;
    bool traced;
};

void PrintTo(const tx_case &c, std::ostream *os)
{
    *os << "threshold " << c.threshold;
}

class VethTransmit : public ::testing::TestWithParam<tx_case>
{
};

// The test and the agent take turns. The agent makes its tap and waits, the test binds a packet
// socket to that tap and then releases the agent, which transmits.
TEST_P(VethTransmit, FrameLeavesTheTapAsWritten)
{
    REQUIRE_TAP();
    std::vector<uint8_t> frame(60);
    const uint8_t header[14] = {0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x02,
                                0,    0,    0,    0,    0x01, 0x88, 0xb5};
    std::copy(std::begin(header), std::end(header), frame.begin());
    // Each payload byte holds its own index, 14 to 59, so lost or moved bytes show up in the
    // comparison.
    for (size_t i = 14; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i);
    std::string hex;
    for (uint8_t b : frame) {
        // Two hex digits and the terminating zero. The 60 bytes become 120 digits on the command
        // line.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }

    // "--wait" holds the agent between discovery and transmission. Without the pause the frame
    // could pass before the packet socket is bound, and would be lost.
    agent_process agent(agent_command({"--threshold", GetParam().threshold, "--set", "vports=1"},
                                      veth_plugin, {"--wait", "--tx", "1", hex}));
    std::optional<std::string> line;
    // Ends either at the waiting line or when the agent's output is over; in the second case the
    // optional is empty and the next check fails.
    while ((line = agent.read_line()) && *line != "agent: waiting")
        ;
    ASSERT_TRUE(line) << "the agent did not get to its transmission";
    const std::vector<std::string> taps = tap_names(agent.lines());
    ASSERT_THAT(taps, SizeIs(1));

    packet_socket socket(taps[0]);
    ASSERT_TRUE(socket.bound()) << "cannot bind a packet socket to " << taps[0];
    // Any earlier and the frame could be missed: this line of input ends the agent's wait, so it
    // is written only after the socket is bound.
    agent.write_line("");
    // Read before finish(), while the socket is open; receive() copes with the tap vanishing if
    // the agent has already ended.
    const std::optional<std::vector<uint8_t>> received = socket.receive();
    const agent_result r = agent.finish();

    ASSERT_TRUE(received) << "no frame arrived on " << taps[0];
    EXPECT_EQ(*received, frame);
    EXPECT_EQ(r.status, 0);
    // Here the result is the number of bytes written, 60, and not a plain 0 for success.
    EXPECT_THAT(lines_starting(r.out, "agent: tx_pkt"),
                ElementsAre("agent: tx_pkt port 1 60 bytes -> 60"));
    const std::string created = " created port " + taps[0] + " for port port1";
    const std::string sent = " TX 60 byte packet port1 -> " + taps[0];
    if (GetParam().traced)
        EXPECT_THAT(report_messages(r.err, "DBG", "veth"), ElementsAre(created, sent));
    else
        EXPECT_EQ(r.err, "");
}

// Threshold 1 is the last that shows the debug traces and 2 the first that hides them.
INSTANTIATE_TEST_SUITE_P(Thresholds, VethTransmit,
                         ::testing::Values(tx_case{"0", true}, tx_case{"1", true},
                                           tx_case{"2", false}),
                         [](const auto &test_info) {
                             return std::string("Threshold") + test_info.param.threshold;
                         });

} // namespace
