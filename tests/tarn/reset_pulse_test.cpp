// The reset pulse of an optical module (PORT_CONTROL_RESET_PULSE), one
// table of cases over every model: the port's reset bit (active low) is
// cleared with a read-modify-write of its CPLD register and set again with a
// second one, whatever the value given; when the first fails nothing more is
// written, and a failed release is returned. The registers are the switch
// description's: model A's QSFP ports 48..53 at bits 0..5 of master register
// 0x0D; model B's ports 0..15 in slave registers 6 and 7, 16..31 in master
// registers 0x10 and 0x11, port p at bit p%8.
#include "vexa_test/models.hpp"

#include "vexa/sfpi.h"
#include "vexa/status.h"

#include <cerrno>

namespace tarn_test
{
namespace
{

struct PulseCase {
    const char *name;
    Model model;
    int port;
    int value;     // not looked at
    uint16_t cpld; // the CPLD of the port's reset register
    uint8_t reg;   // the reset register
    unsigned fail; // the transaction at that CPLD that fails (from 1), 0 for none
    int status;    // of vexa_sfpi_control_set
    std::vector<std::string> lines;
    int after;           // the register afterwards
    bool module_answers; // the port's module answers afterwards
};

void PrintTo(const PulseCase &c, std::ostream *os)
{
    *os << c.name << " on " << facts(c.model).label;
}

const std::vector<PulseCase> &pulse_cases()
{
    static const std::vector<PulseCase> all = {
        {"pulse_port_53",
         Model::a,
         53,
         12345,
         0x32,
         0x0D,
         0,
         ST_OK,
         {"2/32 rd 0d", "2/32 wr 0d 1f", "2/32 rd 0d", "2/32 wr 0d 3f"},
         0x3F,
         true},
        {"assert_write_fails_port_48",
         Model::a,
         48,
         0,
         0x32,
         0x0D,
         2,
         ST_I2C_FAILED,
         {"2/32 rd 0d", "2/32 wr 0d 3e failed"},
         0x3F,
         false},
        {"assert_read_fails_port_48",
         Model::a,
         48,
         0,
         0x32,
         0x0D,
         1,
         ST_I2C_FAILED,
         {"2/32 rd 0d failed"},
         0x3F,
         false},
        {"release_write_fails_port_50",
         Model::a,
         50,
         0,
         0x32,
         0x0D,
         4,
         ST_I2C_FAILED,
         {"2/32 rd 0d", "2/32 wr 0d 3b", "2/32 rd 0d", "2/32 wr 0d 3f failed"},
         0x3B,
         false},
        {"pulse_port_20",
         Model::b,
         20,
         12345,
         0x32,
         0x10,
         0,
         ST_OK,
         {"10/32 rd 10", "10/32 wr 10 ef", "10/32 rd 10", "10/32 wr 10 ff"},
         0xFF,
         true},
        {"pulse_port_9",
         Model::b,
         9,
         0,
         0x33,
         0x07,
         0,
         ST_OK,
         {"10/33 rd 07", "10/33 wr 07 fd", "10/33 rd 07", "10/33 wr 07 ff"},
         0xFF,
         false},
        {"assert_write_fails_port_16",
         Model::b,
         16,
         0,
         0x32,
         0x10,
         2,
         ST_I2C_FAILED,
         {"10/32 rd 10", "10/32 wr 10 fe failed"},
         0xFF,
         false},
        {"assert_read_fails_port_1",
         Model::b,
         1,
         0,
         0x33,
         0x06,
         1,
         ST_I2C_FAILED,
         {"10/33 rd 06 failed"},
         0xFF,
         false},
        {"release_write_fails_port_10",
         Model::b,
         10,
         0,
         0x33,
         0x07,
         4,
         ST_I2C_FAILED,
         {"10/33 rd 07", "10/33 wr 07 fb", "10/33 rd 07", "10/33 wr 07 ff failed"},
         0xFB,
         false},
    };
    return all;
}

class ResetPulseTest : public ::testing::TestWithParam<PulseCase>
{
  protected:
    void SetUp() override
    {
        chassis = vexa::sim::Chassis::make(GetParam().model);
        ASSERT_TRUE(lib().loaded()) << lib().error();
        chassis->clear_transactions();
    }
    void TearDown() override { chassis.reset(); }
    const Library &lib() const { return library(GetParam().model); }
    std::unique_ptr<vexa::sim::Chassis> chassis;
};

TEST_P(ResetPulseTest, AssertThenReleaseAndNothingMoreAfterAFailure)
{
    const PulseCase &c = GetParam();
    const int cpld_bus = facts(c.model).cpld_bus;
    if (c.fail != 0)
        chassis->fail_transaction(cpld_bus, c.cpld, c.fail, EIO);
    auto set = lib().fn<int (*)(int, port_control, int)>("vexa_sfpi_control_set");
    auto readb = lib().fn<int (*)(int, uint8_t, uint8_t)>("vexa_sfpi_dev_readb");
    ASSERT_TRUE(set && readb);

    EXPECT_EQ(set(c.port, PORT_CONTROL_RESET_PULSE, c.value), c.status);
    EXPECT_EQ(vexa_test::bus_lines(chassis->transactions()), c.lines);
    EXPECT_EQ(chassis->device<vexa::sim::CpldRegisters>(cpld_bus, c.cpld).get(c.reg), c.after);
    if (c.module_answers) {
        EXPECT_EQ(readb(c.port, 0x50, 0), 0x11) << "the module is out of reset";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetPulseTest, ::testing::ValuesIn(pulse_cases()),
                         [](const ::testing::TestParamInfo<PulseCase> &param) {
                             return std::string(param.param.name) + "_" +
                                    facts(param.param.model).label;
                         });

// Every model of the list has cases in the table.
TEST(ResetPulseCases, EveryModelHasCases)
{
    for (Model m : models()) {
        bool found = false;
        for (const PulseCase &c : pulse_cases())
            found = found || c.model == m;
        EXPECT_TRUE(found) << facts(m).label;
    }
}

} // namespace
} // namespace tarn_test
