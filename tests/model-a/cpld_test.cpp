// The three CPLDs of model A on bus 2 (system 0x31, master 0x32, slave
// 0x33): one SMBus byte transaction per read or write, read-modify-write,
// and every failure with its status.
#include <cerrno>
#include <ostream>

#include "support.hpp"
#include "vexa/cpld.h"
#include "vexa/status.h"

using namespace model_a_test;

namespace
{

// Runs the same tests on each CPLD in a table of function pointers. The fixture takes its row from
// GetParam: cpld() reaches the simulated registers directly, and at() builds the expected
// transaction text. A test prepares registers or faults in the chassis, calls the library and then
// compares the status, the register or the recorded bus steps. The last test works on the master
// CPLD without the table.
struct CpldFunctions {
    const char *name;
    int address;
    int (*read)(int);
    int (*write)(int, uint8_t);
    int (*modify)(int, uint8_t, uint8_t);
    // A pointer to a member function, so the table can exist before any chassis does.
    vexa::sim::CpldRegisters &(vexa::sim::Chassis::*device)() const;
};

// googletest finds this through the argument's namespace and uses it in failure messages, instead
// of dumping the bytes of the struct.
void PrintTo(const CpldFunctions &c, std::ostream *os)
{
    *os << c.name << " CPLD";
}

const CpldFunctions cplds[] = {
    {"system", 0x31, sys_cpld_read, sys_cpld_write, sys_cpld_modify,
     &vexa::sim::Chassis::system_cpld},
    {"master", 0x32, master_cpld_read, master_cpld_write, master_cpld_modify,
     &vexa::sim::Chassis::master_cpld},
    {"slave", 0x33, slave_cpld_read, slave_cpld_write, slave_cpld_modify,
     &vexa::sim::Chassis::slave_cpld},
};

class CpldTest : public ChassisTest, public ::testing::WithParamInterface<CpldFunctions>
{
  protected:
    vexa::sim::CpldRegisters &cpld() const { return ((*chassis).*(GetParam().device))(); }
    std::string at(const char *rest) const
    {
        char s[64];
        // For the master CPLD, at("byte-data-read 0x2c") gives "2 0x32 byte-data-read 0x2c", the
        // format of bus_steps().
        std::snprintf(s, sizeof(s), "2 0x%02x %s", GetParam().address, rest);
        return s;
    }
};

TEST_P(CpldTest, ReadIsOneByteReadOfTheLowEightBitsOfTheRegister)
{
    cpld().set(0x2C, 0xFF);
    EXPECT_EQ(GetParam().read(0x2C), 0xFF) << "a register holding 0xFF is 255, never negative";
    // 0x12C & 0xFF is 0x2C, so both reads reach the same register and leave the same step.
    EXPECT_EQ(GetParam().read(0x12C), 0xFF) << "only the low 8 bits of the number are sent";
    EXPECT_EQ(bus_steps(),
              (std::vector<std::string>{at("byte-data-read 0x2c"), at("byte-data-read 0x2c")}));
    EXPECT_TRUE(lib_log->lines().empty());
}

TEST_P(CpldTest, WriteIsOneByteWrite)
{
    EXPECT_EQ(GetParam().write(0x1E, 0xA5), ST_OK);
    EXPECT_EQ(cpld().get(0x1E), 0xA5);
    EXPECT_EQ(bus_steps(), std::vector<std::string>{at("byte-data-write 0x1e = a5")});
}

TEST_P(CpldTest, ModifyWritesTheMaskedValueBack)
{
    cpld().set(0x1E, 0x3C);
    // The first mask keeps bits, the second value sets them: (0x3C & 0xF0) | 0x05 = 0x35.
    EXPECT_EQ(GetParam().modify(0x1E, 0xF0, 0x05), ST_OK);
    EXPECT_EQ(cpld().get(0x1E), 0x35);
    EXPECT_EQ(bus_steps(), (std::vector<std::string>{at("byte-data-read 0x1e"),
                                                     at("byte-data-write 0x1e = 35")}));
}

TEST_P(CpldTest, ModifyWritesNothingAfterAFailedRead)
{
    cpld().set(0x1E, 0x3C);
    // The fault hits the read half of the modify. A write after it would be built from a value
    // that was never read, so the steps must end there.
    chassis->fail_transaction(2, static_cast<uint16_t>(GetParam().address), 1, EIO);
    EXPECT_EQ(GetParam().modify(0x1E, 0xF0, 0x05), ST_I2C_FAILED);
    EXPECT_EQ(cpld().get(0x1E), 0x3C);
    EXPECT_EQ(bus_steps(), std::vector<std::string>{at("byte-data-read 0x1e failed")});
}

TEST_P(CpldTest, FailedTransfersReturnTheirStatus)
{
    // A silent device and a missing bus have different statuses: ST_I2C_FAILED here, ST_MISSING
    // once the bus is removed.
    chassis->set_not_answering(2, static_cast<uint16_t>(GetParam().address));
    EXPECT_EQ(GetParam().read(0x01), ST_I2C_FAILED);
    EXPECT_EQ(GetParam().write(0x01, 0x00), ST_I2C_FAILED);
    // Counted before the bus goes away, so just the two failed transfers above are covered.
    ASSERT_EQ(lib_log->lines().size(), 2u) << "the support library logs each failed transfer";

    chassis->remove_bus(2);
    EXPECT_EQ(GetParam().read(0x01), ST_MISSING);
    EXPECT_EQ(GetParam().write(0x01, 0x00), ST_MISSING);
    EXPECT_EQ(GetParam().modify(0x01, 0x00, 0x00), ST_MISSING);
}

// The row's name becomes part of the test name, so it has to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(ModelA, CpldTest, ::testing::ValuesIn(cplds),
                         [](const auto &test) { return std::string(test.param.name); });

TEST_F(ChassisTest, LedControlModifyChangesOnlyBitsOneAndTwo)
{
    // master_cpld_modify(7, 0xF9, 0x04): bit 1 to 0, bit 2 to 1.
    chassis->master_cpld().set(0x07, 0xFB);
    // 0xFB & 0xF9 is 0xF9, and | 0x04 gives 0xFD. The second start value goes 0x62, 0x60, 0x64, so
    // the other bits survive whether set or clear.
    EXPECT_EQ(master_cpld_modify(7, 0xF9, 0x04), ST_OK);
    EXPECT_EQ(chassis->master_cpld().get(0x07), 0xFD);
    chassis->master_cpld().set(0x07, 0x62);
    EXPECT_EQ(master_cpld_modify(7, 0xF9, 0x04), ST_OK);
    EXPECT_EQ(chassis->master_cpld().get(0x07), 0x64);
}

} // namespace
