// The hardware half of the system interface: the raw system IDPROM (256
// bytes at bus 2, address 0x53), the CPLD versions text and the CPLD
// register dumps.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "support.hpp"
#include "vexa/cpld.h"
#include "vexa/onie_data.h"
#include "vexa/platform_info.h"
#include "vexa/status.h"
#include "vexa_test/buffer_stream.hpp"

using namespace model_a_test;

namespace
{

using SystemEepromTest = ChassisTest;

// The buffer comes from the call and goes back through vexa_sysi_onie_data_free, so everything
// that looks at data stands before the free. The traffic can be compared afterwards because it
// lives in the chassis, and since SetUp emptied the log, the list holds just this call's reads.
TEST_F(SystemEepromTest, WholeEepromInEightBlockReads)
{
    uint8_t *data = nullptr;
    int size = 0;
    ASSERT_EQ(vexa_sysi_onie_data_get(&data, &size), ST_OK);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 256);
    EXPECT_EQ(Bytes(data, data + size), chassis->system_eeprom().contents());
    // Eight bytes are compared for a seven-letter word: the terminating zero of the string literal
    // is part of the signature.
    EXPECT_EQ(std::memcmp(data, "TlvInfo", 8), 0);
    vexa_sysi_onie_data_free(data);
    EXPECT_EQ(bus_steps(), eeprom_block_reads(2, 0x53));
    EXPECT_TRUE(module_log->lines().empty());
}

// Two ways to fail, at the first access and in the middle of the image, must look the same to the
// caller: ST_FAILED, both outputs as they were, and a single error line. The second case shows
// that a partly read image is not handed out.
TEST_F(SystemEepromTest, UnreadableEepromFailsWithOneMessage)
{
    struct Case {
        const char *what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer; a fault that needs a local variable would need another type here.
        void (*fault)(vexa::sim::Chassis &);
        int err;
    };
    const Case cases[] = {
        {"not answering", [](vexa::sim::Chassis &c) { c.set_not_answering(2, 0x53); }, ENXIO},
        {"fourth block fails",
         [](vexa::sim::Chassis &c) { c.fail_transaction(2, 0x53, 4, ETIMEDOUT); }, ETIMEDOUT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run on one chassis. Without this the silent device of the first case would
        // still be there in the second, which would then report ENXIO instead of ETIMEDOUT; the
        // log is emptied so that the count of one line below belongs to this case.
        chassis->clear_faults();
        module_log->clear();
        c.fault(*chassis);
        // A real address and the odd size 7 are used instead of null and 0, so that a call that
        // clears its outputs on failure is told apart from one that leaves them alone.
        uint8_t sentinel = 0;
        uint8_t *data = &sentinel;
        int size = 7;
        EXPECT_EQ(vexa_sysi_onie_data_get(&data, &size), ST_FAILED);
        EXPECT_EQ(data, &sentinel) << "outputs untouched";
        EXPECT_EQ(size, 7);
        // This has to be an ASSERT, since the checks after it index the first line.
        ASSERT_EQ(module_log->lines().size(), 1u);
        EXPECT_EQ(module_log->lines()[0].flag, HUX_LOG_FLAG_ERROR);
        // The text must end in the system's wording for the injected errno, which shows that the
        // error number of the failed transfer reaches the message unchanged.
        EXPECT_EQ(module_log->lines()[0].text,
                  "[x86_64_tarn_m71_q5] Could not read system IDPROM: " +
                      std::string(std::strerror(c.err)) + "\n");
    }
}

// Each output is left out once while the other is valid, so both null checks are exercised. The
// empty log shows that the parameters are checked before the EEPROM is read.
TEST_F(SystemEepromTest, MissingOutputsAreRefusedWithoutBusTraffic)
{
    uint8_t *data = nullptr;
    int size = 0;
    EXPECT_EQ(vexa_sysi_onie_data_get(nullptr, &size), ST_BAD_PARAM);
    EXPECT_EQ(vexa_sysi_onie_data_get(&data, nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(chassis->transactions().empty());
}

using PlatformInfoTest = ChassisTest;

// The mask drops the high half of each register and the rest is printed in decimal, in the order
// system, master, slave: 0x12, 0x21 and 0x03 give 2, 1 and 3. The test also fixes who owns which
// string: the call provides cpld_versions, the caller keeps other_versions.
TEST_F(PlatformInfoTest, VersionsAreTheLowFourBitsOfTheThreeRevisions)
{
    // The default chassis: system 0x12, master 0x21, slave 0x03.
    char other[] = "other";
    // other points to an array on the stack, so vexa_sysi_platform_info_free must not release it.
    // The later comparisons with other are on the pointer, not on the characters, and show that
    // neither the get nor the free replaces it.
    platform_info_record info{nullptr, other};
    ASSERT_EQ(vexa_sysi_platform_info_get(&info), ST_OK);
    ASSERT_NE(info.cpld_versions, nullptr);
    EXPECT_STREQ(info.cpld_versions, "2.1.3");
    EXPECT_EQ(info.other_versions, other) << "model A leaves it as the caller set it";
    EXPECT_EQ(bus_steps(),
              (std::vector<std::string>{"2 0x31 byte-data-read 0x00", "2 0x32 byte-data-read 0x01",
                                        "2 0x33 byte-data-read 0x00"}));
    vexa_sysi_platform_info_free(&info);
    EXPECT_EQ(info.cpld_versions, nullptr);
    EXPECT_EQ(info.other_versions, other);

    // Values above 9 separate decimal from hexadecimal output: 0xFA keeps 0xA and prints 10, 0x0C
    // prints 12, and 0xF0 keeps 0. The record is used a second time here, after the free has set
    // cpld_versions back to null.
    chassis->system_cpld().set(0x00, 0xFA);
    chassis->master_cpld().set(0x01, 0x0C);
    chassis->slave_cpld().set(0x00, 0xF0);
    ASSERT_EQ(vexa_sysi_platform_info_get(&info), ST_OK);
    EXPECT_STREQ(info.cpld_versions, "10.12.0");
    vexa_sysi_platform_info_free(&info);
}

// A revision that cannot be read is not an error of the call: it returns ST_OK, puts a question
// mark in that place and still reads the others. The string is therefore allocated in the failing
// cases too and is freed in every round.
TEST_F(PlatformInfoTest, FailedRevisionReadShowsQuestionMark)
{
    for (int address : {0x31, 0x32, 0x33}) {
        SCOPED_TRACE(address);
        // Lifts the fault of the previous round; otherwise the second round would see two silent
        // devices and get "?.?.3" instead of "2.?.3".
        chassis->clear_faults();
        chassis->set_not_answering(2, static_cast<uint16_t>(address));
        platform_info_record info{};
        ASSERT_EQ(vexa_sysi_platform_info_get(&info), ST_OK);
        const std::string expected = address == 0x31   ? "?.1.3"
                                     : address == 0x32 ? "2.?.3"
                                                       : "2.1.?";
        EXPECT_EQ(std::string(info.cpld_versions), expected);
        vexa_sysi_platform_info_free(&info);
    }
    // With the whole bus gone all three reads fail, and the result is still a complete string with
    // ST_OK.
    chassis->remove_bus(2);
    platform_info_record info{};
    ASSERT_EQ(vexa_sysi_platform_info_get(&info), ST_OK);
    EXPECT_STREQ(info.cpld_versions, "?.?.?");
    vexa_sysi_platform_info_free(&info);
}

// One line of a register dump as the format gives it.
std::string dump_line(const char *name, int reg, int value)
{
    // Eight digits and the terminator, highest bit first. Just the low eight bits of value are
    // shown, so a negative status such as -15 gives 11110001.
    char bits[9] = {};
    for (int i = 0; i < 8; ++i)
        bits[i] = (value >> (7 - i)) & 1 ? '1' : '0';
    char line[128];
    // The name is padded on the left to 32 characters and cut at 32. In "0x%.2x" the 2 is a
    // minimum, so a value wider than a byte is printed in full.
    std::snprintf(line, sizeof(line), "  %32.32s [0x%.2x] = 0x%.2x %s\n", name, reg,
                  static_cast<unsigned>(value), bits);
    return line;
}

// One expected dump line; the order of the entries in a list is the order of the lines.
struct Reg {
    const char *name;
    int reg;
};

// Takes the values from the simulated registers at the time of the call, so the tests need not
// repeat the chassis defaults. The reads go through get() and not over the bus, which the
// transaction counts taken afterwards rely on.
std::string expected_dump(const std::vector<Reg> &regs, vexa::sim::CpldRegisters &cpld)
{
    std::string out;
    for (const Reg &r : regs)
        out += dump_line(r.name, r.reg, cpld.get(static_cast<uint8_t>(r.reg)));
    return out;
}

using DumpTest = ChassisTest;

// The whole text is compared, so a missing, extra, renamed or misplaced line fails the test.
TEST_F(DumpTest, SystemCpldDumpsItsSevenRegisters)
{
    vexa_test::BufferStream out;
    sys_cpld_dump(out.get());
    EXPECT_EQ(out.text(), expected_dump({{"BOARD_REVISION", 0x00},
                                         {"SOFTWARE_RESET", 0x01},
                                         {"POWER_ENABLE_1", 0x02},
                                         {"POWER_ENABLE_2", 0x03},
                                         {"POWER_STATUS_1", 0x04},
                                         {"POWER_STATUS_2", 0x05},
                                         {"THERMAL_SENSOR", 0x06}},
                                        chassis->system_cpld()));
    // Seven transactions for seven lines: one bus read per register, with no retry on a healthy
    // chassis.
    EXPECT_EQ(chassis->transactions().size(), 7u);
}

// The registers run without a gap from 0x01 to 0x11, which makes seventeen.
TEST_F(DumpTest, MasterCpldDumpsSeventeenRegistersFromOne)
{
    vexa_test::BufferStream out;
    master_cpld_dump(out.get());
    EXPECT_EQ(out.text(), expected_dump({{"BOARD_REVISION", 0x01},
                                         {"SOFTWARE_RESET", 0x02},
                                         {"POWER_SUPPLY_STATUS", 0x03},
                                         {"POWER_ENABLE", 0x04},
                                         {"POWER_STATUS", 0x05},
                                         {"INTERRUPT", 0x06},
                                         {"LED_CONTROL", 0x07},
                                         {"FAN_STATUS_1", 0x08},
                                         {"FAN_STATUS_2", 0x09},
                                         {"QSFP_MODE_CONTROL", 0x0A},
                                         {"QSFP_LP_MODE_CONTROL", 0x0B},
                                         {"QSFP_PRESENCE_STATUS", 0x0C},
                                         {"QSFP_RESET_CONTROL", 0x0D},
                                         {"QSFP_INTERRUPT_STATUS", 0x0E},
                                         {"STACK_LED_CONTROL", 0x0F},
                                         {"TRIDENT2_RVO_AVS_CONTROL", 0x10},
                                         {"SFP_I2C_MUX", 0x11}},
                                        chassis->master_cpld()));
    const std::string text = out.text();
    // The first line is written out by hand, so the format is also checked without dump_line. The
    // 20 spaces are the two at the start of the format and 18 of padding before the 14 letters of
    // BOARD_REVISION.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              std::string(20, ' ') + "BOARD_REVISION [0x01] = 0x21 00100001\n");
    const auto log = chassis->transactions();
    ASSERT_EQ(log.size(), 17u);
    EXPECT_EQ(step(log.front()), "2 0x32 byte-data-read 0x01") << "register 0 is not dumped";
}

// Checks the number of lines, the first, one near the start and the last, rather than the full
// table. Registers 0x00 to 0x19 make 26 lines.
TEST_F(DumpTest, SlaveCpldDumpsTwentySixRegisters)
{
    vexa_test::BufferStream out;
    slave_cpld_dump(out.get());
    const std::string text = out.text();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 26);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              dump_line("BOARD_REVISION", 0x00, chassis->slave_cpld().get(0x00)));
    EXPECT_NE(text.find(dump_line("SFP_MOD_ABS_1_8", 0x02, chassis->slave_cpld().get(0x02))),
              std::string::npos);
    // The text ends in a newline, so the search starts one character before it and finds the end
    // of the line before the last; what follows is the last line.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1),
              dump_line("SFP_MOD_TX_FAULT_41_48", 0x19, chassis->slave_cpld().get(0x19)));
}

// The device stays silent for the whole dump, so all seventeen reads fail. The status of a failed
// read is printed in place of the value, with no separate error text, and the next register
// follows.
TEST_F(DumpTest, FailedReadsShowTheirStatusAndTheDumpGoesOn)
{
    vexa_test::BufferStream out;
    chassis->set_not_answering(2, 0x32);
    master_cpld_dump(out.get());
    const std::string text = out.text();
    // -15 (ST_I2C_FAILED) as it came back: 0xfffffff1, low eight bits 11110001.
    EXPECT_NE(text.find(std::string(20, ' ') + "BOARD_REVISION [0x01] = 0xfffffff1 11110001\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 17) << "the dump goes on after a failure";
}

} // namespace
