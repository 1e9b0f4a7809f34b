// The plug-ins loaded into this test program, which plays the agent: it
// exports DEBUG_THRESHOLD and a create_tap_iface that backs each port with one
// end of a sequenced-packet socket pair, so every write the driver makes
// arrives here as one message. Checks the hook tables, the exported
// variables and what the drivers leave in their port records.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "agent_driver/agent.h"
#include "agent_driver/hooks.h"
#include "agent_driver/port_record.h"

// Defined outside the unnamed namespace so that it has external linkage and the plug-ins can bind
// to it when they are loaded. At 5 the drivers' error and debug reports are both silent; the trace
// test lowers it to 1 for a single call and then puts it back.
unsigned int DEBUG_THRESHOLD = 5;

namespace
{

// The far ends of the socket pairs handed out, in order of creation.
std::vector<int> far_ends;

} // namespace

// The virtual-ethernet driver calls this during discovery, once for each port. It returns 0 and
// hands over a descriptor through tap_fd, or returns a negative value and leaves tap_fd untouched.
// The near end then belongs to the port record, while the far end stays here for the tests to
// read.
int create_tap_iface(void *context, int *tap_fd)
{
    // A driver that passes a context gets an error, so its discovery fails and the fixture's SetUp
    // stops the test.
    if (context != nullptr)
        return -100;
    int pair[2];
    // A sequenced-packet socket keeps message boundaries: a frame written in two pieces would
    // arrive as two messages, where a stream socket would join them unnoticed.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
        return -errno;
    *tap_fd = pair[0];
    // Ports are created in order, so far_ends[i] is the peer of ports[i]. The tests index both on
    // that basis.
    far_ends.push_back(pair[1]);
    return 0;
}

namespace
{

using ::testing::ElementsAreArray;

// Owns one dlopen handle. Copying is disabled because two owners would close the same handle
// twice. References returned by hooks() and variable() point into the loaded library and must not
// outlive this object.
class plugin
{
  public:
    // RTLD_NOW resolves every reference at load time, so a function the program fails to export
    // shows up here and not at its first call. RTLD_LOCAL keeps the plug-in's symbols out of
    // global lookup, as both plug-ins export the name DRIVER_HOOKS.
    explicit plugin(const char *path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    plugin(const plugin &) = delete;
    plugin &operator=(const plugin &) = delete;
    ~plugin()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    bool loaded() const { return handle_ != nullptr; }
    // Check loaded() first: with glibc a null handle equals RTLD_DEFAULT and would search the
    // whole program instead of the plug-in.
    void *symbol(const char *name) const { return dlsym(handle_, name); }
    const driver_hooks_record &hooks() const
    {
        return *static_cast<const driver_hooks_record *>(symbol("DRIVER_HOOKS"));
    }
    // Gives the driver's live variable, so assigning to it changes the driver's behaviour. dlsym
    // knows no types; the caller must name a 32-bit integer.
    int32_t &variable(const char *name) const { return *static_cast<int32_t *>(symbol(name)); }

  private:
    void *handle_;
};

struct table_case {
    const char *path;
    std::vector<const char *> slots; // hook name per slot, null for an empty slot
};

void PrintTo(const table_case &c, std::ostream *os)
{
    *os << c.path;
}

class HookTable : public ::testing::TestWithParam<table_case>
{
};

// Reaches each hook in two ways, through its slot in the table and through its exported name, and
// requires the same address. A hook placed in the wrong slot is caught even though its name is
// exported.
TEST_P(HookTable, SlotsHoldTheHooksExportedByName)
{
    const plugin p(GetParam().path);
    ASSERT_TRUE(p.loaded()) << dlerror();
    ASSERT_NE(p.symbol("DRIVER_HOOKS"), nullptr);
    void *slots[AGENT_HOOK_SLOTS];
    // The record can be viewed as a plain array only if it consists of exactly AGENT_HOOK_SLOTS
    // pointers. A field added to the record without changing that constant stops the build here.
    static_assert(sizeof slots == sizeof(driver_hooks_record));
    std::memcpy(slots, &p.hooks(), sizeof slots);
    // The loop below indexes the row by slot, so a shorter row would be read past its end.
    ASSERT_EQ(GetParam().slots.size(), size_t{AGENT_HOOK_SLOTS});
    for (size_t i = 0; i < AGENT_HOOK_SLOTS; ++i) {
        const char *name = GetParam().slots[i];
        if (name == nullptr) {
            EXPECT_EQ(slots[i], nullptr) << "slot " << i;
        } else {
            // Needed besides the comparison below: an unknown name makes dlsym return null, which
            // would equal an empty slot and pass.
            EXPECT_NE(slots[i], nullptr) << "slot " << i;
            EXPECT_EQ(slots[i], p.symbol(name)) << "slot " << i << " " << name;
        }
    }
}

// Entries stand in slot order, counted from 0. The debug driver leaves slots 5, 6, 8 and 14 empty;
// the virtual-ethernet driver fills only 0 to 4.
INSTANTIATE_TEST_SUITE_P(
    Plugins, HookTable,
    ::testing::Values(table_case{DEBUG_PLUGIN_PATH,
                                 {"debug_init_driver", "debug_discover_ports", "debug_tx_pkt",
                                  "debug_start_rx", "debug_stop_rx", nullptr, nullptr,
                                  "debug_add_l3_v4_interface", nullptr, "debug_del_l3_interface",
                                  "debug_add_l3_v4_next_hop", "debug_del_l3_next_hop",
                                  "debug_add_l3_v4_route", "debug_del_l3_v4_route", nullptr}},
                      table_case{VETH_PLUGIN_PATH,
                                 {"veth_init_driver", "veth_discover_ports", "veth_tx_pkt",
                                  "veth_start_rx", "veth_stop_rx", nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}),
    [](const auto &test_info) {
        // A path holds characters that a test name may not, so the name is chosen by index and
        // depends on the order of the rows above.
        return test_info.index == 0 ? std::string("Debug") : std::string("Veth");
    });

TEST(DebugRecords, DiscoveryFillsZeroedRecordsAndL3InterfaceStoresItsId)
{
    const plugin p(DEBUG_PLUGIN_PATH);
    ASSERT_TRUE(p.loaded()) << dlerror();
    EXPECT_EQ(p.variable("fake_ports"), 4);
    EXPECT_EQ(p.variable("internal_offset"), 100);

    agent_port_record *ports[4] = {};
    // The count goes in as the capacity of the array and comes back as the number of records made.
    // The driver allocates the records and the caller releases them with free.
    int count = 4;
    ASSERT_EQ(p.hooks().discover_ports(ports, &count), 0);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i) {
        const auto *r = reinterpret_cast<const agent_debug_port_record *>(ports[i]);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->port, i + 1);
        EXPECT_EQ(r->internal_port, 100 + i);
        EXPECT_EQ(r->l3_intf_id, 0);
        // The driver leaves the name empty. That is why the line expected further down has two
        // spaces after "port".
        EXPECT_EQ(r->name[0], '\0');
    }

    const uint8_t mac[6] = {2, 0, 0, 0, 0, 3};
    // Starts at a value the hook does not return, so an untouched output would be noticed.
    int id = -1;
    testing::internal::CaptureStdout();
    // The address is held in network byte order: on a little-endian machine 0x0100000a lies in
    // memory as 0a 00 00 01, which prints as 10.0.0.1.
    EXPECT_EQ(p.hooks().add_l3_v4_interface(ports[2], mac, 1500, 0x0100000a, &id), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DEBUG_DRV: Fake adding L3 Interface: mac=02:00:00:00:00:03 ip=10.0.0.1 on port  "
              "with mtu 1500\n");
    EXPECT_EQ(id, 102);
    EXPECT_EQ(reinterpret_cast<agent_debug_port_record *>(ports[2])->l3_intf_id, 102);
    for (agent_port_record *port : ports)
        std::free(port);
}

// A name that fills its whole field has no terminating zero; what follows in
// the record (here the L3 identifier 102, byte 'f') is not part of it.
TEST(DebugRecords, NameFillingItsFieldIsPrintedToTheFieldEnd)
{
    const plugin p(DEBUG_PLUGIN_PATH);
    ASSERT_TRUE(p.loaded()) << dlerror();
    agent_port_record *ports[4] = {};
    int count = 4;
    ASSERT_EQ(p.hooks().discover_ports(ports, &count), 0);
    auto *r = reinterpret_cast<agent_debug_port_record *>(ports[2]);
    // Fills the last byte too, so no terminator is left inside the field.
    std::memset(r->name, 'N', sizeof r->name);
    const std::string name(sizeof r->name, 'N');

    const uint8_t mac[6] = {2, 0, 0, 0, 0, 3};
    int id = -1;
    uint8_t frame[14] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 2, 0, 0, 0, 0, 3, 0x08, 0x06};
    testing::internal::CaptureStdout();
    // The interface is added first so that the identifier is already 102 when tx_pkt prints the
    // name. With a zero there, reading past the field would stop at once and go unnoticed.
    EXPECT_EQ(p.hooks().add_l3_v4_interface(ports[2], mac, 1500, 0x0100000a, &id), 0);
    EXPECT_EQ(p.hooks().tx_pkt(ports[2], frame, sizeof frame), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "DEBUG_DRV: Fake adding L3 Interface: mac=02:00:00:00:00:03 ip=10.0.0.1 on port " +
                  name + " with mtu 1500\n" + "DEBUG_DRV:  fake sending packet from port " + name +
                  " to ASIC: 02:00:00:00:00:03 -> ff:ff:ff:ff:ff:ff :: (0x0806) 14 bytes\n");
    EXPECT_EQ(r->l3_intf_id, 102);
    for (agent_port_record *port : ports)
        std::free(port);
}

// Gives each test the virtual-ethernet driver with two discovered ports whose descriptors are
// socket ends, so transmissions can be read back without a tap interface.
class VethRecords : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Writing to a socket whose peer is closed raises SIGPIPE, which would end the test
        // program. Ignored, it lets the write fail with EPIPE, as
        // FailedWriteReturnsMinusOneWithErrno expects.
        std::signal(SIGPIPE, SIG_IGN);
        ASSERT_TRUE(veth.loaded()) << dlerror();
        EXPECT_EQ(veth.variable("vports"), 4);
        veth.variable("vports") = 2;
        // The vector outlives each test; old entries would shift the indexes and break the size
        // check below.
        far_ends.clear();
        int count = 2;
        ASSERT_EQ(veth.hooks().discover_ports(ports, &count), 0);
        ASSERT_EQ(count, 2);
        ASSERT_EQ(far_ends.size(), 2u);
    }
    void TearDown() override
    {
        for (agent_port_record *port : ports) {
            // TearDown also runs after a fatal failure in SetUp, when some records may not exist.
            // The descriptor is closed before the record that stores it is freed.
            if (port != nullptr) {
                ::close(record(port)->tap_fd);
                std::free(port);
            }
        }
        for (int fd : far_ends)
            ::close(fd);
        // dlclose need not unload the library, so a changed value could survive into the next
        // test, whose SetUp expects 4.
        veth.variable("vports") = 4;
    }
    static agent_veth_port_record *record(agent_port_record *port)
    {
        return reinterpret_cast<agent_veth_port_record *>(port);
    }
    // The message waiting at a port's far end, or -1 when there is none.
    static ssize_t pending(int far_end, std::vector<uint8_t> &message)
    {
        message.assign(256, 0);
        // No waiting is needed: the driver writes from this same process, so the message is
        // already queued when tx_pkt returns.
        const ssize_t n = ::recv(far_end, message.data(), message.size(), MSG_DONTWAIT);
        if (n >= 0)
            message.resize(static_cast<size_t>(n));
        return n;
    }

    plugin veth{VETH_PLUGIN_PATH};
    agent_port_record *ports[2] = {};
};

TEST_F(VethRecords, DiscoveryKeepsTheDescriptorsTheAgentMade)
{
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(record(ports[i])->port, i + 1);
        EXPECT_GE(record(ports[i])->tap_fd, 0);
        EXPECT_EQ(record(ports[i])->name[0], '\0');
    }
    EXPECT_NE(record(ports[0])->tap_fd, record(ports[1])->tap_fd);
}

TEST_F(VethRecords, A60ByteFrameIsOne60ByteWrite)
{
    std::vector<uint8_t> frame(60);
    // The bytes run from 0xa0 to 0xdb without repeating, so a shifted or cut frame cannot compare
    // equal.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(0xa0 + i);
    EXPECT_EQ(veth.hooks().tx_pkt(ports[1], frame.data(), 60), 60);
    std::vector<uint8_t> message;
    EXPECT_EQ(pending(far_ends[1], message), 60);
    EXPECT_THAT(message, ElementsAreArray(frame));
    EXPECT_EQ(pending(far_ends[1], message), -1) << "one frame, one write";
    EXPECT_EQ(pending(far_ends[0], message), -1) << "nothing on the other port";
}

// Port and tap names that fill their fields: the port name stops where the
// tap name begins, the tap name where the descriptor begins.
TEST_F(VethRecords, TxTraceShowsNamesFillingTheirFieldsToTheFieldEnd)
{
    agent_veth_port_record *r = record(ports[0]);
    std::memset(r->name, 'P', sizeof r->name);
    std::memset(r->tap_name, 'T', sizeof r->tap_name);
    const uint8_t frame[60] = {};
    // The trace needs a threshold of 1 or lower. The old value is restored before the checks,
    // since a failing ASSERT leaves the function at once.
    const unsigned threshold = DEBUG_THRESHOLD;
    DEBUG_THRESHOLD = 1;
    testing::internal::CaptureStderr();
    const int written = veth.hooks().tx_pkt(ports[0], frame, 60);
    const std::string err = testing::internal::GetCapturedStderr();
    DEBUG_THRESHOLD = threshold;
    EXPECT_EQ(written, 60);
    const std::string message = " TX 60 byte packet " + std::string(sizeof r->name, 'P') + " -> " +
                                std::string(sizeof r->tap_name, 'T') + "\n";
    // With shorter output the subtraction below would wrap around and substr would throw.
    ASSERT_GE(err.size(), message.size());
    EXPECT_TRUE(err.starts_with("DBG: ")) << err;
    // Only the end is compared, because the source line number in the prefix is not fixed here.
    EXPECT_EQ(err.substr(err.size() - message.size()), message);
}

TEST_F(VethRecords, NegativeLengthWritesNothing)
{
    const uint8_t frame[14] = {};
    errno = 0;
    // The length is signed. Turned into a size for write, -1 would become the largest possible
    // count, so the driver has to refuse it with EINVAL first.
    EXPECT_EQ(veth.hooks().tx_pkt(ports[0], frame, -1), -1);
    EXPECT_EQ(errno, EINVAL);
    std::vector<uint8_t> message;
    EXPECT_EQ(pending(far_ends[0], message), -1);
}

TEST_F(VethRecords, FailedWriteReturnsMinusOneWithErrno)
{
    ::close(far_ends[0]);
    far_ends[0] = ::dup(far_ends[1]); // keep TearDown's closes balanced
    const uint8_t frame[60] = {};
    errno = 0;
    EXPECT_EQ(veth.hooks().tx_pkt(ports[0], frame, 60), -1);
    EXPECT_EQ(errno, EPIPE);
}

} // namespace
