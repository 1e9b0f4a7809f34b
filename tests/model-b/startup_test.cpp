// Model-B start-up on the virtual chassis: vexa_sysi_init takes every QSFP
// module out of reset and out of low-power mode with eight CPLD writes in a
// fixed order, whatever each write's result; the port code's own start-up
// and shut-down touch nothing.
#include "qsfp_support.hpp"

#include "vexa/sysi.h"

#include <cerrno>
#include <climits>

namespace qsfp_test
{
namespace
{

// Reset registers (master 16, 17, slave 6, 7) to 0xFF, then low-power
// registers (master 12, 13, slave 2, 3) to 0x00.
const std::vector<std::string> startup_writes = {
    wr(master, 16, 0xFF), wr(master, 17, 0xFF), wr(slave, 6, 0xFF), wr(slave, 7, 0xFF),
    wr(master, 12, 0x00), wr(master, 13, 0x00), wr(slave, 2, 0x00), wr(slave, 3, 0x00),
};

struct Register {
    int address;
    int reg;
    int value;
};

// The registers after start-up.
const std::vector<Register> started = {
    {master, 16, 0xFF}, {master, 17, 0xFF}, {slave, 6, 0xFF}, {slave, 7, 0xFF},
    {master, 12, 0x00}, {master, 13, 0x00}, {slave, 2, 0x00}, {slave, 3, 0x00},
};

class StartupTest : public QsfpTest
{
  protected:
    // Every module held in reset and in low-power mode.
    void hold_everything()
    {
        for (const Register &r : started)
            set_reg(r.address, r.reg, r.value == 0xFF ? 0x00 : 0xFF);
        chassis->clear_transactions();
    }
};

TEST_F(StartupTest, EveryModuleOutOfResetAndOutOfLowPowerInEightWrites)
{
    hold_everything();
    EXPECT_LT(vexa_sfpi_dev_readb(3, eeprom_dev, 0), 0); // held: no answer
    chassis->clear_transactions();

    EXPECT_EQ(vexa_sysi_init(), ST_OK);
    EXPECT_EQ(bus_log(), startup_writes);
    for (const Register &r : started)
        EXPECT_EQ(reg(r.address, r.reg), r.value) << hex2(r.address) << " register " << r.reg;

    // Every module of the default chassis answers, in both CPLDs' groups.
    for (int port : default_modules)
        EXPECT_EQ(vexa_sfpi_dev_readb(port, eeprom_dev, 0), 0x11) << "port " << port;
    int value = -1;
    for (int port : {0, 15, 16, 31}) {
        EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_RESET, &value), ST_OK);
        EXPECT_EQ(value, 0) << "port " << port;
        EXPECT_EQ(vexa_sfpi_control_get(port, PORT_CONTROL_LP_MODE, &value), ST_OK);
        EXPECT_EQ(value, 0) << "port " << port;
    }
}

TEST_F(StartupTest, WritesWholeRegistersWhateverTheyHeld)
{
    // A mix of held and running ports, low-power bits here and there: every
    // register is written whole, not modified.
    set_reg(master, 16, 0x5A);
    set_reg(slave, 7, 0x01);
    set_reg(master, 13, 0x80);
    set_reg(slave, 2, 0x3C);
    chassis->clear_transactions();
    EXPECT_EQ(vexa_sysi_init(), ST_OK);
    EXPECT_EQ(bus_log(), startup_writes);
    for (const Register &r : started)
        EXPECT_EQ(reg(r.address, r.reg), r.value) << hex2(r.address) << " register " << r.reg;
}

// One write fails: the others are made all the same, and the result is
// still ST_OK. Writes 1, 2, 5, 6 go to the master CPLD, 3, 4, 7, 8 to the
// slave CPLD.
class StartupWriteFailure : public StartupTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(StartupWriteFailure, TheOtherWritesAreMadeAndTheResultIsOk)
{
    const int n = GetParam(); // 1..8
    const bool to_master = n == 1 || n == 2 || n == 5 || n == 6;
    const unsigned nth = static_cast<unsigned>(n <= 2   ? n
                                               : n <= 4 ? n - 2
                                               : n <= 6 ? n - 2
                                                        : n - 4);
    hold_everything();
    chassis->fail_transaction(cpld_bus, to_master ? master : slave, nth, EIO);
    EXPECT_EQ(vexa_sysi_init(), ST_OK);
    std::vector<std::string> expected = startup_writes;
    expected[static_cast<size_t>(n - 1)] += " failed";
    EXPECT_EQ(bus_log(), expected);
    for (size_t i = 0; i < started.size(); ++i) {
        const Register &r = started[i];
        const int value = static_cast<int>(i) == n - 1 ? (r.value ^ 0xFF) : r.value;
        EXPECT_EQ(reg(r.address, r.reg), value) << hex2(r.address) << " register " << r.reg;
    }
}

INSTANTIATE_TEST_SUITE_P(Writes, StartupWriteFailure, ::testing::Range(1, 9));

TEST_F(StartupTest, SilentOrMissingCpldsStillGiveOk)
{
    chassis->set_not_answering(cpld_bus, master);
    chassis->set_not_answering(cpld_bus, slave);
    EXPECT_EQ(vexa_sysi_init(), ST_OK);
    std::vector<std::string> expected = startup_writes;
    for (std::string &line : expected)
        line += " failed";
    EXPECT_EQ(bus_log(), expected);

    chassis->clear_transactions();
    chassis->remove_bus(cpld_bus);
    EXPECT_EQ(vexa_sysi_init(), ST_OK);
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(StartupTest, PortStartUpAndShutDownTouchNothing)
{
    hold_everything();
    EXPECT_EQ(vexa_sfpi_init(), ST_OK);
    EXPECT_EQ(vexa_sfpi_denit(), ST_OK);
    EXPECT_TRUE(bus_log().empty());
    EXPECT_EQ(reg(master, 16), 0x00);
    EXPECT_EQ(reg(slave, 2), 0xFF);
}

} // namespace
} // namespace qsfp_test
