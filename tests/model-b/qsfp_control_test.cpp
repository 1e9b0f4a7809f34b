// Model-B module controls on the virtual chassis: reset and low-power mode
// on every port group, the refusals that touch no register, and the CPLD
// read-modify-writes that keep the other ports' bits. (The reset pulse is a
// table of cases over every model, tests/tarn/reset_pulse_test.cpp.)
#include "qsfp_support.hpp"

#include <cerrno>
#include <climits>

namespace qsfp_test
{
namespace
{

// Lets the probes pass numbers such as -1 and 100 that are no control at all.
constexpr port_control control(int n)
{
    return static_cast<port_control>(n);
}

// The controls of model B by number: 0 reset pulse, 1 reset, 6 low-power
// mode. Set implements all three, get reset and low-power mode.
bool offered(int c)
{
    // Must stay in step with readable() below: 0 is the one control that can be set but not read
    // back.
    return c == 0 || c == 1 || c == 6;
}
bool readable(int c)
{
    return c == 1 || c == 6;
}

// Both sides of every border between groups of eight, the last port 31 and the first number past
// it, and the ends of int.
const std::vector<int> probe_ports = {-1, 0, 7, 8, 15, 16, 23, 24, 31, 32, 40, INT_MAX, INT_MIN};
const std::vector<int> probe_controls = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 100};

using QsfpControlTest = QsfpTest;

// The answer depends on the control alone, so port 40 or INT_MIN still reports 1 for controls 0, 1
// and 6. Callers can't use it as a port check; the set and get calls refuse such ports themselves.
TEST_F(QsfpControlTest, SupportedIsTheSameForEveryPortNumber)
{
    for (int c : probe_controls) {
        for (int port : probe_ports) {
            // Starts at neither 0 nor 1, so a call that returns ST_OK without storing an answer
            // fails the comparison.
            int supported = -1;
            EXPECT_EQ(vexa_sfpi_control_supported(port, control(c), &supported), ST_OK);
            EXPECT_EQ(supported, offered(c) ? 1 : 0) << "control " << c << " port " << port;
        }
    }
    EXPECT_EQ(vexa_sfpi_control_supported(3, PORT_CONTROL_RESET, nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(QsfpControlTest, RefusalsAreUnsupportedAndTouchNoRegister)
{
    for (int c : probe_controls) {
        for (int port : probe_ports) {
            const bool in_range = port >= 0 && port < ports;
            // Accepted pairs are skipped because they would write registers and break the
            // empty-log check at the end. Control 0 on a port in range skips this branch but
            // enters the next one, where get must refuse it.
            if (!offered(c) || !in_range) {
                EXPECT_EQ(vexa_sfpi_control_set(port, control(c), 1), ST_UNSUPPORTED)
                    << "set control " << c << " port " << port;
            }
            if (!readable(c) || !in_range) {
                // A marker value: a refused get must leave the caller's variable as it was.
                int value = 42;
                EXPECT_EQ(vexa_sfpi_control_get(port, control(c), &value), ST_UNSUPPORTED)
                    << "get control " << c << " port " << port;
                EXPECT_EQ(value, 42);
            }
        }
    }
    int value = 42;
    EXPECT_EQ(vexa_sfpi_control_get(5, PORT_CONTROL_TX_DISABLE, &value), ST_UNSUPPORTED);
    EXPECT_EQ(vexa_sfpi_control_get(5, PORT_CONTROL_RESET_PULSE, &value), ST_UNSUPPORTED);
    EXPECT_EQ(vexa_sfpi_control_set(40, PORT_CONTROL_LP_MODE, 1), ST_UNSUPPORTED);
    EXPECT_EQ(vexa_sfpi_control_get(3, PORT_CONTROL_RESET, nullptr), ST_BAD_PARAM);
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(bus_log().empty());
}

// ---- reset: bit port%8 of the group's reset register, 0 = held

class QsfpReset : public QsfpControlTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(QsfpReset, HeldModuleStopsAnsweringAndOtherBitsStay)
{
    const int port = GetParam();
    const Group g = group(port);
    // Port 0 pairs with 1, port 8 with 9, and port 31 with 30, so the pair never crosses into
    // another group's register.
    const int other = port % 8 == 0 ? port + 1 : port - 1; // same register, another bit
    plug_only({port, other});
    // Every other bit of the register differs from its neighbour, so that a
    // write that touches another port's bit shows.
    const int before = 0xA5 | bit(port);
    // Both modules must start out of reset, hence both bits set; a clear neighbour bit would make
    // its later read fail. For port 3 the neighbour is 2: 0xA5 | 0x08 | 0x04 = 0xAD, holding
    // writes 0xA5, and releasing writes 0xAD again.
    set_reg(g.cpld, g.reset, before | bit(other));
    const int initial = reg(g.cpld, g.reset);
    chassis->clear_transactions();

    EXPECT_EQ(vexa_sfpi_control_set(port, PORT_CONTROL_RESET, 1), ST_OK);
    int held = -1;
    EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_RESET, &held), ST_OK);
    EXPECT_EQ(held, 1);
    // Set is one read-modify-write and get is one fresh read, so the value reported comes from the
    // register and not from a remembered state.
    EXPECT_EQ(bus_log(), (std::vector<std::string>{rd(g.cpld, g.reset),
                                                   wr(g.cpld, g.reset, initial & ~bit(port)),
                                                   rd(g.cpld, g.reset)}));
    // Held in reset the module does not answer; its neighbour still does.
    EXPECT_LT(vexa_sfpi_dev_readb(port, eeprom_dev, 0), 0);
    EXPECT_EQ(vexa_sfpi_dev_readb(other, eeprom_dev, 0), 0x11);

    // The two module reads above went over the bus too; without this they would precede the
    // release in the log.
    chassis->clear_transactions();
    EXPECT_EQ(vexa_sfpi_control_set(port, PORT_CONTROL_RESET, 0), ST_OK);
    EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_RESET, &held), ST_OK);
    EXPECT_EQ(held, 0);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{rd(g.cpld, g.reset), wr(g.cpld, g.reset, initial),
                                        rd(g.cpld, g.reset)}));
    EXPECT_EQ(vexa_sfpi_dev_readb(port, eeprom_dev, 0), 0x11);
}

// Both ends of every group's register, and port 3 in the middle.
INSTANTIATE_TEST_SUITE_P(Ports, QsfpReset, ::testing::Values(0, 3, 7, 8, 15, 16, 23, 24, 31));

TEST_F(QsfpControlTest, ResetOfPortThreeClearsOnlyBitThreeOfSlaveSix)
{
    // Ports 0, 1 and 4 already held, the others running.
    set_reg(slave, 6, 0xEC);
    chassis->clear_transactions();
    EXPECT_EQ(vexa_sfpi_control_set(3, PORT_CONTROL_RESET, 1), ST_OK);
    // 0xEC is 1110 1100; clearing bit 3 gives 1110 0100, and ports 0, 1 and 4 stay held.
    EXPECT_EQ(reg(slave, 6), 0xE4);
    int held = -1;
    EXPECT_EQ(vexa_sfpi_control_get(3, PORT_CONTROL_RESET, &held), ST_OK);
    EXPECT_EQ(held, 1);
    // Port 0: bit 0, which is already clear, stays clear; the write is made.
    EXPECT_EQ(vexa_sfpi_control_set(0, PORT_CONTROL_RESET, 1), ST_OK);
    EXPECT_EQ(reg(slave, 6), 0xE4);
    EXPECT_EQ(vexa_sfpi_control_set(0, PORT_CONTROL_RESET, 0), ST_OK);
    // Only bit 0 comes back; ports 1, 3 and 4 are still held.
    EXPECT_EQ(reg(slave, 6), 0xE5);
    EXPECT_EQ(bus_log(), (std::vector<std::string>{rd(slave, 6), wr(slave, 6, 0xE4), rd(slave, 6),
                                                   rd(slave, 6), wr(slave, 6, 0xE4), rd(slave, 6),
                                                   wr(slave, 6, 0xE5)}));
}

TEST_F(QsfpControlTest, ResetValuesOtherThanZeroAllHold)
{
    // INT_MIN and 0x100 have a zero low byte, so narrowing the value to eight bits before the test
    // would wrongly release the port. The register is refilled each round, so each value has to
    // clear bit 7 itself.
    for (int value : {1, 2, -1, INT_MIN, 0x100}) {
        set_reg(master, 17, 0xFF);
        EXPECT_EQ(vexa_sfpi_control_set(31, PORT_CONTROL_RESET, value), ST_OK);
        EXPECT_EQ(reg(master, 17), 0x7F) << value;
    }
}

// ---- low-power mode: bit port%8 of the group's low-power register, 1 = low power

class QsfpLowPower : public QsfpControlTest, public ::testing::WithParamInterface<int>
{
};

// The polarity is the reverse of reset: set ORs the bit in and clear masks it out. The value 7
// shows that any nonzero request sets just the port's own bit.
TEST_P(QsfpLowPower, SetsAndClearsOnlyThePortsBit)
{
    const int port = GetParam();
    const Group g = group(port);
    // The port's bit starts clear in a mixed pattern. For port 22, bit 6 is dropped from 0x5A,
    // leaving 0x1A, and switching on writes 0x5A; for port 5 the pattern stays 0x5A and switching
    // on writes 0x7A.
    const int others = 0x5A & ~bit(port);
    set_reg(g.cpld, g.lp_mode, others);
    chassis->clear_transactions();
    int lp = -1;
    EXPECT_EQ(vexa_sfpi_control_set(port, PORT_CONTROL_LP_MODE, 7), ST_OK);
    EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_LP_MODE, &lp), ST_OK);
    EXPECT_EQ(lp, 1);
    EXPECT_EQ(vexa_sfpi_control_set(port, PORT_CONTROL_LP_MODE, 0), ST_OK);
    EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_LP_MODE, &lp), ST_OK);
    EXPECT_EQ(lp, 0);
    EXPECT_EQ(reg(g.cpld, g.lp_mode), others);
    EXPECT_EQ(bus_log(), (std::vector<std::string>{
                             rd(g.cpld, g.lp_mode), wr(g.cpld, g.lp_mode, others | bit(port)),
                             rd(g.cpld, g.lp_mode), rd(g.cpld, g.lp_mode),
                             wr(g.cpld, g.lp_mode, others), rd(g.cpld, g.lp_mode)}));
}

// Two ports from each group, covering bits 0, 5, 6 and 7.
INSTANTIATE_TEST_SUITE_P(Ports, QsfpLowPower, ::testing::Values(0, 5, 8, 15, 16, 22, 24, 31));

TEST_F(QsfpControlTest, FailedReadLeavesTheValue)
{
    // Transactions are counted per CPLD, so both faults can be armed up front and each hits the
    // first read of its own device. EIO and ENXIO both come back as ST_I2C_FAILED.
    chassis->fail_transaction(cpld_bus, slave, 1, EIO);
    chassis->fail_transaction(cpld_bus, master, 1, ENXIO);
    int value = 42;
    EXPECT_EQ(vexa_sfpi_control_get(2, PORT_CONTROL_RESET, &value), ST_I2C_FAILED);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(vexa_sfpi_control_get(25, PORT_CONTROL_LP_MODE, &value), ST_I2C_FAILED);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{rd(slave, 6) + " failed", rd(master, 13) + " failed"}));
}

TEST_F(QsfpControlTest, FailedWriteIsReturned)
{
    // The first master transaction is the read, which answers 0x00; the second is the write of bit
    // 2 for port 26, and its failure leaves the register at 0x00.
    chassis->fail_transaction(cpld_bus, master, 2, EIO);
    EXPECT_EQ(vexa_sfpi_control_set(26, PORT_CONTROL_LP_MODE, 1), ST_I2C_FAILED);
    EXPECT_EQ(reg(master, 13), 0x00);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{rd(master, 13), wr(master, 13, 0x04) + " failed"}));
}

// The control calls tell an absent bus (ST_MISSING) from a failed transfer (ST_I2C_FAILED), while
// presence returns ST_INTERNAL here just as it does for a failed read. The log stays empty because
// no transaction takes place.
TEST_F(QsfpControlTest, CpldBusMissingIsMissing)
{
    chassis->remove_bus(cpld_bus);
    int value = 42;
    EXPECT_EQ(vexa_sfpi_control_get(4, PORT_CONTROL_LP_MODE, &value), ST_MISSING);
    EXPECT_EQ(vexa_sfpi_control_set(4, PORT_CONTROL_RESET, 1), ST_MISSING);
    EXPECT_EQ(vexa_sfpi_is_present(4), ST_INTERNAL);
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(bus_log().empty());
}

} // namespace
} // namespace qsfp_test
