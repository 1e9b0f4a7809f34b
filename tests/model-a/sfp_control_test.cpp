// Model-A module controls on the virtual chassis: which port has which
// control, the refusals that touch no register, and what each control writes
// and reads: CPLD read-modify-writes that keep the other ports' bits and the
// QSFP transmitter-disable byte 86 inside the module. (The reset pulse and
// the start-up writes are tables of cases over every model, tests/tarn.)
#include "sfp_support.hpp"

#include <cerrno>

namespace sfp_test
{
namespace
{

// Lets the probe loops pass plain numbers through the enum parameter, including -1, 7 and 100, for
// which has_control() knows no port.
constexpr port_control control(int n)
{
    return static_cast<port_control>(n);
}

// What the switch offers, by control number: 0 reset pulse, 1 reset, 2 RX
// loss, 3 TX fault, 4 TX disable, 5 TX disable per lane, 6 low-power mode.
bool has_control(int c, int port)
{
    // Outside 0..53 both flags are false, so even control 4, the one control both port classes
    // share, comes out false for port -1 or 54.
    bool sfp = port >= 0 && port < 48, qsfp = port >= 48 && port < 54;
    switch (c) {
    case 0:
    case 1:
    case 5:
    case 6:
        return qsfp;
    case 2:
    case 3:
        return sfp;
    case 4:
        return sfp || qsfp;
    default:
        return false;
    }
}
// Controls that the set call implements, whatever the port. RX loss (2) and TX fault (3) are
// missing because they are signals that can only be read.
bool settable(int c)
{
    return c == 0 || c == 1 || c == 4 || c == 5 || c == 6;
}
// Controls that the get call implements, whatever the port. The reset pulse (0) and the per-lane
// disable (5) can only be set; lane state is read through control 4 as one combined answer.
bool readable(int c)
{
    return c == 1 || c == 2 || c == 3 || c == 4 || c == 6;
}

// Both sides of each class boundary are here: -1 and 0, 47 and 48, 53 and 54. The far values 100
// and 1 << 30 would give a large register offset or shift if the range check came too late.
const std::vector<int> probe_ports = {-1, 0, 7, 16, 47, 48, 50, 53, 54, 100, 1 << 30};
const std::vector<int> probe_controls = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 100};

using SfpControlTest = SfpTest;

// The result starts at -1, so a call that returns ST_OK without storing an answer fails the
// comparison with 0 or 1.
TEST_F(SfpControlTest, SupportedFollowsThePortClassWithoutTraffic)
{
    for (int c : probe_controls) {
        for (int port : probe_ports) {
            int supported = -1;
            EXPECT_EQ(vexa_sfpi_control_supported(port, control(c), &supported), ST_OK);
            // Transmitter disable is reported for any port number.
            int expected = c == 4 ? 1 : has_control(c, port) ? 1 : 0;
            EXPECT_EQ(supported, expected) << "control " << c << " port " << port;
        }
    }
    // Port 48 does have the reset control, so the refusal here can only come from the null result
    // pointer.
    EXPECT_EQ(vexa_sfpi_control_supported(48, PORT_CONTROL_RESET, nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(bus_log().empty());
}

// Walks the full grid of controls and ports and calls only the combinations that must be refused.
// An accepted call would reach a register or a module and spoil the empty bus log checked at the
// end.
TEST_F(SfpControlTest, RefusalsTouchNoRegisterAndNoModule)
{
    for (int c : probe_controls) {
        for (int port : probe_ports) {
            bool in_range = port >= 0 && port < 54;
            // Not implemented by the operation: unsupported on every port.
            // Implemented: a port outside 0..53 is a bad parameter, a port
            // without the control unsupported.
            auto refusal = [&](bool implemented) {
                // The order of these checks is the order the driver must keep. Setting RX loss (2)
                // on port 100 gives ST_UNSUPPORTED, since the operation is ruled out before the
                // port is looked at; setting TX disable (4) on port 100 gives ST_BAD_PARAM.
                if (!implemented)
                    return ST_UNSUPPORTED;
                if (!in_range)
                    return ST_BAD_PARAM;
                return has_control(c, port) ? ST_OK : ST_UNSUPPORTED;
            };
            int set_expected = refusal(settable(c));
            if (set_expected != ST_OK) {
                EXPECT_EQ(vexa_sfpi_control_set(port, control(c), 1), set_expected)
                    << "set control " << c << " port " << port;
            }
            int get_expected = refusal(readable(c));
            if (get_expected != ST_OK) {
                int value = 42;
                EXPECT_EQ(vexa_sfpi_control_get(port, control(c), &value), get_expected)
                    << "get control " << c << " port " << port;
                // A refused get must not store anything, so the caller's 42 survives.
                EXPECT_EQ(value, 42);
            }
        }
    }
    int value = 42;
    EXPECT_EQ(vexa_sfpi_control_get(48, PORT_CONTROL_RESET, nullptr), ST_BAD_PARAM);
    EXPECT_EQ(vexa_sfpi_control_get(50, PORT_CONTROL_RESET_PULSE, &value), ST_UNSUPPORTED);
    EXPECT_EQ(vexa_sfpi_control_get(50, PORT_CONTROL_TX_DISABLE_LANE, &value), ST_UNSUPPORTED);
    EXPECT_EQ(vexa_sfpi_control_set(100, PORT_CONTROL_TX_DISABLE, 1), ST_BAD_PARAM);
    EXPECT_EQ(vexa_sfpi_control_set(16, PORT_CONTROL_RESET, 1), ST_UNSUPPORTED);
    EXPECT_TRUE(bus_log().empty());
    // A set bit means the module is out of reset. 0x3F, bits 0..5 for ports 48..53, shows that
    // none of the refused calls left a module in reset.
    EXPECT_EQ(chassis->master_cpld().get(qsfp_reset_reg), 0x3F);
}

// ---- CPLD controls of the QSFP ports (master CPLD, bit port-48)

class SfpQsfpReset : public SfpControlTest, public ::testing::WithParamInterface<int>
{
};

// The register is active low: setting the control to 1 clears the port's bit, and get inverts it
// back. For port 50 the bit is 0x04, so 0x35 becomes 0x31 while held and returns to 0x35 on
// release.
TEST_P(SfpQsfpReset, HeldModuleStopsAnsweringAndOtherBitsStay)
{
    const int port = GetParam();
    const int bit = 1 << (port - 48);
    // Ports 49 and 51 are held in reset already; nothing must change them.
    chassis->master_cpld().set(qsfp_reset_reg, 0x35);
    // The comparison module must be neither the port under test nor one of the two held by 0x35;
    // ports 48 and 53 both have their bits set there.
    const int other = port == 48 ? 53 : 48;
    chassis->clear_transactions();

    EXPECT_EQ(vexa_sfpi_control_set(port, PORT_CONTROL_RESET, 1), ST_OK);
    int held = -1;
    EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_RESET, &held), ST_OK);
    EXPECT_EQ(held, 1);
    // A set costs one read and one write, a get one read. The log is compared before the EEPROM
    // reads below, which add selection traffic of their own.
    EXPECT_EQ(bus_log(), (std::vector<std::string>{rd(master, 13), wr(master, 13, 0x35 & ~bit),
                                                   rd(master, 13)}));
    // Held in reset the module does not answer; the others still do.
    EXPECT_LT(vexa_sfpi_dev_readb(port, eeprom_dev, 0), 0);
    EXPECT_EQ(vexa_sfpi_dev_readb(other, eeprom_dev, 0), 0x11);

    chassis->clear_transactions();
    EXPECT_EQ(vexa_sfpi_control_set(port, PORT_CONTROL_RESET, 0), ST_OK);
    EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_RESET, &held), ST_OK);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{rd(master, 13), wr(master, 13, 0x35), rd(master, 13)}));
    EXPECT_EQ(vexa_sfpi_dev_readb(port, eeprom_dev, 0), 0x11);
}

// Each of these has its bit set in 0x35 and so starts released; 48 and 53 are the ends of the
// register's port range.
INSTANTIATE_TEST_SUITE_P(Ports, SfpQsfpReset, ::testing::Values(48, 50, 53));

TEST_F(SfpControlTest, LowPowerModeSetsOnlyThePortsBit)
{
    chassis->master_cpld().set(qsfp_lp_reg, 0x20); // port 53 in low power
    chassis->clear_transactions();
    // Any nonzero value means on, and only one bit may change: 7 turns 0x20 into 0x21, not 0x27.
    // Unlike reset, this register is active high.
    EXPECT_EQ(vexa_sfpi_control_set(48, PORT_CONTROL_LP_MODE, 7), ST_OK);
    int lp = -1;
    EXPECT_EQ(vexa_sfpi_control_get(48, PORT_CONTROL_LP_MODE, &lp), ST_OK);
    EXPECT_EQ(lp, 1);
    EXPECT_EQ(vexa_sfpi_control_set(53, PORT_CONTROL_LP_MODE, 0), ST_OK);
    EXPECT_EQ(vexa_sfpi_control_get(53, PORT_CONTROL_LP_MODE, &lp), ST_OK);
    EXPECT_EQ(lp, 0);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{rd(master, 11), wr(master, 11, 0x21), rd(master, 11),
                                        rd(master, 11), wr(master, 11, 0x01), rd(master, 11)}));
}

// Both failures are armed up front, one per CPLD, and each hits the first transaction to its
// device. Different errno values must come back as the same ST_I2C_FAILED, with the output
// untouched.
TEST_F(SfpControlTest, FailedReadLeavesTheValue)
{
    chassis->fail_transaction(cpld_bus, master, 1, EIO);
    chassis->fail_transaction(cpld_bus, slave, 1, ENXIO);
    int value = 42;
    EXPECT_EQ(vexa_sfpi_control_get(49, PORT_CONTROL_RESET, &value), ST_I2C_FAILED);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(vexa_sfpi_control_get(9, PORT_CONTROL_TX_DISABLE, &value), ST_I2C_FAILED);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{rd(master, 13) + " failed", rd(slave, 9) + " failed"}));
}

// ---- SFP+ signals (slave CPLD, register base + port/8, bit port%8)

class SfpTxDisable : public SfpControlTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SfpTxDisable, CpldBitIsSetAndClearedKeepingTheOthers)
{
    const int port = GetParam();
    const int reg = sfp_tx_disable_base + port / 8, bit = 1 << (port % 8);
    // The port's own bit is cleared from the pattern so that setting it is a real change. Port 30
    // uses register 11, bit 6: it starts at 0x1A, goes to 0x5A when disabled and returns to 0x1A.
    chassis->slave_cpld().set(static_cast<uint8_t>(reg), static_cast<uint8_t>(0x5A & ~bit));
    chassis->clear_transactions();
    int disabled = -1;
    EXPECT_EQ(vexa_sfpi_control_set(port, PORT_CONTROL_TX_DISABLE, 1), ST_OK);
    EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_TX_DISABLE, &disabled), ST_OK);
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(vexa_sfpi_control_set(port, PORT_CONTROL_TX_DISABLE, 0), ST_OK);
    EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_TX_DISABLE, &disabled), ST_OK);
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(bus_log(), (std::vector<std::string>{
                             rd(slave, reg), wr(slave, reg, (0x5A & ~bit) | bit), rd(slave, reg),
                             rd(slave, reg), wr(slave, reg, 0x5A & ~bit), rd(slave, reg)}));
}

INSTANTIATE_TEST_SUITE_P(Ports, SfpTxDisable, ::testing::Values(0, 7, 8, 30, 47));

TEST_F(SfpControlTest, RxLossAndTxFaultAreReadFromTheirRegisters)
{
    chassis->set_module(30, vexa::sim::UnitState::failed); // TX fault, no signal
    chassis->clear_transactions();
    struct Case {
        port_control c;
        int port;
        int value;
        int reg;
    };
    // Rows sharing a register but expecting different values prove the bit is picked correctly:
    // ports 5 (empty) and 3 in register 14, ports 30 and 31 in register 23. The register is the
    // base plus port/8, as in 20 + 30/8 = 23 for TX fault.
    const Case cases[] = {
        {PORT_CONTROL_RX_LOS, 5, 1, 14},    {PORT_CONTROL_RX_LOS, 3, 0, 14},
        {PORT_CONTROL_RX_LOS, 47, 0, 19},   {PORT_CONTROL_RX_LOS, 30, 1, 17},
        {PORT_CONTROL_TX_FAULT, 30, 1, 23}, {PORT_CONTROL_TX_FAULT, 31, 0, 23},
        {PORT_CONTROL_TX_FAULT, 0, 0, 20},
    };
    std::vector<std::string> reads;
    for (const Case &k : cases) {
        int value = -1;
        EXPECT_EQ(vexa_sfpi_control_get(k.port, k.c, &value), ST_OK);
        EXPECT_EQ(value, k.value) << "control " << k.c << " port " << k.port;
        reads.push_back(rd(slave, k.reg));
    }
    EXPECT_EQ(bus_log(), reads);
}

// ---- QSFP transmitter disable: byte 86 of the module's device 0x50

TEST_F(SfpControlTest, QsfpTxDisableWritesAllLanesAndReadsThemBack)
{
    int disabled = -1;
    EXPECT_EQ(vexa_sfpi_control_set(50, PORT_CONTROL_TX_DISABLE, 1), ST_OK);
    EXPECT_EQ(qsfp_memory(50).get(86), 0x0F);
    EXPECT_EQ(vexa_sfpi_control_get(50, PORT_CONTROL_TX_DISABLE, &disabled), ST_OK);
    EXPECT_EQ(disabled, 1);
    // Offset 86 shows as hex 56 in the log. The selection path is repeated before each transfer,
    // and nothing is deselected afterwards.
    EXPECT_EQ(bus_log(), path(50) + std::vector<std::string>{"5/50 wr 56 0f"} + path(50) +
                             std::vector<std::string>{"5/50 rd 56"});
    EXPECT_EQ(vexa_sfpi_control_set(50, PORT_CONTROL_TX_DISABLE, 0), ST_OK);
    EXPECT_EQ(qsfp_memory(50).get(86), 0x00);
    EXPECT_EQ(vexa_sfpi_control_get(50, PORT_CONTROL_TX_DISABLE, &disabled), ST_OK);
    EXPECT_EQ(disabled, 0);
}

// Only the low four bits are lanes, and all of them must be set: 0x0E still reads 0 because lane 1
// is on, 0xF0 reads 0, and 0xFF reads 1 despite its extra bits.
TEST_F(SfpControlTest, QsfpTxDisableReadsOneOnlyWhenEveryLaneIsDisabled)
{
    struct Case {
        uint8_t byte86;
        int disabled;
    };
    for (Case k : {Case{0x00, 0}, Case{0x01, 0}, Case{0x07, 0}, Case{0x0E, 0}, Case{0xF0, 0},
                   Case{0x0F, 1}, Case{0xFF, 1}}) {
        qsfp_memory(48).set(86, k.byte86);
        int disabled = -1;
        EXPECT_EQ(vexa_sfpi_control_get(48, PORT_CONTROL_TX_DISABLE, &disabled), ST_OK);
        EXPECT_EQ(disabled, k.disabled) << "byte 86 = " << int(k.byte86);
    }
    // An empty cage answers nothing: the failure comes back, the value stays.
    int value = 42;
    EXPECT_EQ(vexa_sfpi_control_get(49, PORT_CONTROL_TX_DISABLE, &value), ST_I2C_FAILED);
    EXPECT_EQ(value, 42);
}

// The value packs two fields: bits 8..15 hold the lane, counted from 1, with 0 for all four lanes,
// and bits 0..7 hold the flag, where any nonzero value disables. So 0x0201 disables lane 2, which
// is bit 1, and turns 0x09 into 0x0B.
struct LaneCase {
    const char *name;
    uint8_t before;
    int value;
    uint8_t after;
    bool whole_byte; // lane 0: one write of the whole byte, else read-modify-write
    friend void PrintTo(const LaneCase &row, std::ostream *os) { *os << row.name; }
};

class SfpLane : public SfpControlTest, public ::testing::WithParamInterface<LaneCase>
{
};

TEST_P(SfpLane, ByteEightySixKeepsTheOtherLanes)
{
    const LaneCase &k = GetParam();
    qsfp_memory(50).set(86, k.before);
    EXPECT_EQ(vexa_sfpi_control_set(50, PORT_CONTROL_TX_DISABLE_LANE, k.value), ST_OK);
    EXPECT_EQ(qsfp_memory(50).get(86), k.after);
    std::vector<std::string> expected = path(50);
    // The read and the write are separate module transfers, so each one selects the module again.
    if (!k.whole_byte)
        expected = expected + std::vector<std::string>{"5/50 rd 56"} + path(50);
    // The write is expected even when the lane names no bit: lane 9 on 0x05 writes 0x05 back.
    expected.push_back("5/50 wr 56 " + hex2(k.after));
    EXPECT_EQ(bus_log(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SfpLane,
    ::testing::Values(LaneCase{"lane2_on", 0x00, 0x0201, 0x02, false},
                      LaneCase{"lane2_on_keeps_1_and_4", 0x09, 0x0201, 0x0B, false},
                      LaneCase{"lane2_off_keeps_others", 0x0F, 0x0200, 0x0D, false},
                      LaneCase{"lane1_on", 0x0C, 0x0101, 0x0D, false},
                      LaneCase{"lane4_on", 0x00, 0x04FF, 0x08, false},
                      LaneCase{"lane8_names_bit7", 0x01, 0x0801, 0x81, false},
                      LaneCase{"lane9_names_no_bit", 0x05, 0x0901, 0x05, false},
                      LaneCase{"lane255_names_no_bit", 0x0A, 0xFF01, 0x0A, false},
                      LaneCase{"lane9_off_names_no_bit", 0x05, 0x0900, 0x05, false},
                      LaneCase{"minus_one_is_lane255", 0x06, -1, 0x06, false},
                      LaneCase{"bits_above_15_ignored", 0x00, 0x10201, 0x02, false},
                      LaneCase{"all_lanes_on", 0x05, 0x0001, 0x0F, true},
                      LaneCase{"all_lanes_on_any_flag", 0x00, 0x00FF, 0x0F, true},
                      LaneCase{"all_lanes_off", 0x05, 0x0000, 0x00, true}),
    CaseName());

// Without the old byte the other lanes' bits are unknown, so the failed read must end the call
// before anything is written.
TEST_F(SfpControlTest, LaneOfAnEmptyCageFailsWithoutAWrite)
{
    EXPECT_EQ(vexa_sfpi_control_set(49, PORT_CONTROL_TX_DISABLE_LANE, 0x0101), ST_I2C_FAILED);
    EXPECT_EQ(bus_log(), path(49) + std::vector<std::string>{"5/50 rd 56 failed"});
}

} // namespace
} // namespace sfp_test
