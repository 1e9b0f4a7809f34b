// The hardware half of the system interface of both driver libraries, one
// table of cases run against each: the raw system IDPROM (256 bytes at
// address 0x53 of the CPLD bus, model A in 32-byte I2C block reads, model B
// one byte-data read per byte), the CPLD versions text (system register
// 0x00, master 0x01, slave 0x00 on model A and 0x0A on model B) and the
// CPLD register dumps.
#include "vexa_test/models.hpp"

#include "vexa/platform_info.h"
#include "vexa_test/log_capture.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace tarn_test
{
namespace
{

// Fixture for both driver libraries. It calls their exported functions by name, then compares the
// results with the simulated chassis, the bus log and the captured log messages.
class SystemTest : public ModelTest
{
  protected:
    void SetUp() override
    {
        // The base set-up comes first, because the next lines already use the library and the
        // model.
        ModelTest::SetUp();
        datatypes = std::make_unique<LibraryDatatypes>(lib());
        hux_log *log = module_log(lib(), model());
        // A fatal failure here ends SetUp with messages still null. The test body is then skipped
        // but TearDown still runs, where resetting a null pointer does nothing.
        ASSERT_NE(log, nullptr);
        messages = std::make_unique<vexa_test::LogCapture>(*log);
    }
    void TearDown() override
    {
        // Released in the reverse order of SetUp: the capture was built on the library's log, so
        // it goes before the datatypes and the base class's tear-down.
        messages.reset();
        datatypes.reset();
        ModelTest::TearDown();
    }
    int onie_data_get(uint8_t **data, int *size) const
    {
        // The function is looked up by its name, so the compiler cannot compare this signature
        // with the library's. Change both together; the same holds for the wrappers below.
        return lib().fn<int (*)(uint8_t **, int *)>("vexa_sysi_onie_data_get")(data, size);
    }
    void onie_data_free(uint8_t *data) const
    {
        lib().fn<void (*)(uint8_t *)>("vexa_sysi_onie_data_free")(data);
    }
    int platform_info_get(platform_info_record *info) const
    {
        return lib().fn<int (*)(platform_info_record *)>("vexa_sysi_platform_info_get")(info);
    }
    void platform_info_free(platform_info_record *info) const
    {
        lib().fn<void (*)(platform_info_record *)>("vexa_sysi_platform_info_free")(info);
    }
    // Builds a line as bus_log gives it: bus number, slash, address in two hex digits, then the
    // operation. Address 0x32 with "rd 01" on bus N becomes "N/32 rd 01".
    std::string cpld_line(int address, const std::string &rest) const
    {
        return std::to_string(model().cpld_bus) + "/" + hex2(address) + " " + rest;
    }

    std::unique_ptr<LibraryDatatypes> datatypes;
    std::unique_ptr<vexa_test::LogCapture> messages;
};

TEST_P(SystemTest, WholeSystemEepromInTheModelsReads)
{
    uint8_t *data = nullptr;
    int size = 0;
    ASSERT_EQ(onie_data_get(&data, &size), ST_OK);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 256);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), chassis->system_eeprom().contents());
    // Eight bytes are compared, so the zero that ends the seven letters of "TlvInfo" must be in
    // the EEPROM too.
    EXPECT_EQ(std::memcmp(data, "TlvInfo", 8), 0);
    onie_data_free(data);
    // The log must hold the model's own access pattern and nothing more, so an additional read or
    // another block size fails the test even when the data is right.
    EXPECT_EQ(bus_log(), eeprom_reads(model(), model().cpld_bus, 0x53));
    EXPECT_TRUE(messages->lines().empty());
}

TEST_P(SystemTest, UnreadableSystemEepromFailsWithOneMessage)
{
    // The second case fails the read part way: model A's fourth block, model
    // B's hundredth byte; the read stops there.
    struct Case {
        const char *what;
        unsigned failing; // 0: the EEPROM does not answer
        int err;
    };
    // With 32-byte blocks, model A's fourth read starts at offset 96; model B's hundredth read is
    // the byte at offset 99. Both have good data behind them when the error comes.
    const Case cases[] = {
        {"not answering", 0, ENXIO},
        {"a read part way fails", model().eeprom_read == EepromRead::bytes ? 100u : 4u, ETIMEDOUT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Faults, bus log and messages are emptied for each case, since the counts below are for
        // one call only.
        chassis->clear_faults();
        chassis->clear_transactions();
        messages->clear();
        if (c.failing == 0)
            chassis->set_not_answering(model().cpld_bus, 0x53);
        else
            chassis->fail_transaction(model().cpld_bus, 0x53, c.failing, c.err);
        // A non-null start value shows up any write to the output, even of a null pointer. It
        // points to a local variable, so it must not go to onie_data_free.
        uint8_t sentinel = 0;
        uint8_t *data = &sentinel;
        int size = 7;
        EXPECT_EQ(onie_data_get(&data, &size), ST_FAILED);
        EXPECT_EQ(data, &sentinel) << "outputs untouched";
        EXPECT_EQ(size, 7);
        // Fatal, because the next checks index the first message.
        ASSERT_EQ(messages->lines().size(), 1u);
        EXPECT_EQ(messages->lines()[0].flag, HUX_LOG_FLAG_ERROR);
        EXPECT_EQ(messages->lines()[0].text,
                  tag(model()) + "Could not read system IDPROM: " + std::strerror(c.err) + "\n");
        const std::vector<std::string> log = bus_log();
        // The number of transactions shows where the read stopped: 4 or 100 when that read fails,
        // and 1 when the EEPROM is silent, where failing is 0 and max raises it to 1. A retry or a
        // further read would make the log longer.
        ASSERT_EQ(log.size(), std::max(c.failing, 1u));
        EXPECT_EQ(log.back().substr(log.back().size() - 7), " failed");
    }
}

TEST_P(SystemTest, MissingOutputsAreRefusedWithoutBusTraffic)
{
    uint8_t *data = nullptr;
    int size = 0;
    EXPECT_EQ(onie_data_get(nullptr, &size), ST_BAD_PARAM);
    EXPECT_EQ(onie_data_get(&data, nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(SystemTest, VersionsAreTheLowFourBitsOfTheThreeRevisions)
{
    // The default chassis: system 0x12, master 0x21, slave 0x03.
    char other[] = "other";
    // other_versions points to a local array, so the get must keep the pointer and the free must
    // not release it.
    platform_info_record info{nullptr, other};
    ASSERT_EQ(platform_info_get(&info), ST_OK);
    ASSERT_NE(info.cpld_versions, nullptr);
    EXPECT_STREQ(info.cpld_versions, "2.1.3");
    EXPECT_EQ(info.other_versions, other) << "left as the caller set it";
    // One read per CPLD, in the order system, master, slave, which is also the order of the
    // numbers in the text.
    EXPECT_EQ(bus_log(), (std::vector<std::string>{
                             cpld_line(0x31, "rd 00"), cpld_line(0x32, "rd 01"),
                             cpld_line(0x33, "rd " + hex2(model().slave_revision_reg))}));
    platform_info_free(&info);
    // The free sets the pointer back to null, and the same record is then filled a second time
    // below.
    EXPECT_EQ(info.cpld_versions, nullptr);
    EXPECT_EQ(info.other_versions, other);

    // The high halves are dropped and the low ones printed in decimal: 0xFA gives 10, 0x0C gives
    // 12 and 0xF0 gives 0.
    chassis->system_cpld().set(0x00, 0xFA);
    chassis->master_cpld().set(0x01, 0x0C);
    chassis->slave_cpld().set(static_cast<uint8_t>(model().slave_revision_reg), 0xF0);
    ASSERT_EQ(platform_info_get(&info), ST_OK);
    EXPECT_STREQ(info.cpld_versions, "10.12.0");
    platform_info_free(&info);
}

TEST_P(SystemTest, FailedRevisionReadShowsAQuestionMark)
{
    for (int address : {0x31, 0x32, 0x33}) {
        SCOPED_TRACE(address);
        // Brings back the CPLD silenced in the previous round, so that just one question mark is
        // expected each time.
        chassis->clear_faults();
        chassis->set_not_answering(model().cpld_bus, static_cast<uint16_t>(address));
        platform_info_record info{};
        ASSERT_EQ(platform_info_get(&info), ST_OK);
        const std::string expected = address == 0x31   ? "?.1.3"
                                     : address == 0x32 ? "2.?.3"
                                                       : "2.1.?";
        EXPECT_EQ(std::string(info.cpld_versions), expected);
        platform_info_free(&info);
    }
    // With the bus gone all three reads fail, and the call still returns ST_OK with a text that
    // must be freed.
    chassis->remove_bus(model().cpld_bus);
    platform_info_record info{};
    ASSERT_EQ(platform_info_get(&info), ST_OK);
    EXPECT_STREQ(info.cpld_versions, "?.?.?");
    platform_info_free(&info);
}

INSTANTIATE_TEST_SUITE_P(Models, SystemTest, ::testing::ValuesIn(models()), model_label);

// ---- register dumps

struct Reg {
    // Not owned: the text must outlive the row. It is a string literal or an entry of the static
    // names in slave_regs.
    const char *name;
    int reg;
};

// Each CPLD's register table, in table order, as the switch description
// gives it.
std::vector<Reg> sys_regs()
{
    return {{"BOARD_REVISION", 0x00}, {"SOFTWARE_RESET", 0x01}, {"POWER_ENABLE_1", 0x02},
            {"POWER_ENABLE_2", 0x03}, {"POWER_STATUS_1", 0x04}, {"POWER_STATUS_2", 0x05},
            {"THERMAL_SENSOR", 0x06}};
}

// Six registers common to both models, then the model's own: 6 + 11 = 17 rows for A, 6 + 14 = 20
// for B. LineCountsOfTheModel states these totals as well.
std::vector<Reg> master_regs(Model m)
{
    std::vector<Reg> regs = {
        {"BOARD_REVISION", 0x01}, {"SOFTWARE_RESET", 0x02}, {"POWER_SUPPLY_STATUS", 0x03},
        {"POWER_ENABLE", 0x04},   {"POWER_STATUS", 0x05},   {"INTERRUPT", 0x06},
    };
    const std::vector<Reg> a = {{"LED_CONTROL", 0x07},          {"FAN_STATUS_1", 0x08},
                                {"FAN_STATUS_2", 0x09},         {"QSFP_MODE_CONTROL", 0x0A},
                                {"QSFP_LP_MODE_CONTROL", 0x0B}, {"QSFP_PRESENCE_STATUS", 0x0C},
                                {"QSFP_RESET_CONTROL", 0x0D},   {"QSFP_INTERRUPT_STATUS", 0x0E},
                                {"STACK_LED_CONTROL", 0x0F},    {"TRIDENT2_RVO_AVS_CONTROL", 0x10},
                                {"SFP_I2C_MUX", 0x11}};
    const std::vector<Reg> b = {{"LED_CONTROL_1", 0x07},
                                {"FAN_STATUS_1", 0x08},
                                {"FAN_STATUS_2", 0x09},
                                {"QSFP_MODE_CONTROL_17_24", 0x0A},
                                {"QSFP_MODE_CONTROL_25_32", 0x0B},
                                {"QSFP_LP_MODE_CONTROL_17_24", 0x0C},
                                {"QSFP_LP_MODE_CONTROL_25_32", 0x0D},
                                {"QSFP_PRESENCE_CONTROL_17_24", 0x0E},
                                {"QSFP_PRESENCE_CONTROL_25_32", 0x0F},
                                {"QSFP_RESET_CONTROL_17_24", 0x10},
                                {"QSFP_RESET_CONTROL_25_32", 0x11},
                                {"QSFP_INTERRUPT_CONTROL_17_24", 0x12},
                                {"QSFP_INTERRUPT_CONTROL_25_32", 0x13},
                                {"STACK_LED_CONTROL", 0x14}};
    const std::vector<Reg> &rest = per_model(m, a, b);
    regs.insert(regs.end(), rest.begin(), rest.end());
    return regs;
}

// Model A has 2 fixed rows and 4 signals times 6 port groups, 26 in all; model B has 11.
std::vector<Reg> slave_regs(Model m)
{
    if (m == Model::b)
        return {{"QSFP_MODE_CONTROL_1_8", 0x00},
                {"QSFP_MODE_CONTROL_9_16", 0x01},
                {"QSFP_LP_MODE_CONTROL_1_8", 0x02},
                {"QSFP_LP_MODE_CONTROL_9_16", 0x03},
                {"QSFP_PRESENCE_CONTROL_1_8", 0x04},
                {"QSFP_PRESENCE_CONTROL_9_16", 0x05},
                {"QSFP_RESET_CONTROL_1_8", 0x06},
                {"QSFP_RESET_CONTROL_9_16", 0x07},
                {"QSFP_INTERRUPT_CONTROL_1_8", 0x08},
                {"QSFP_INTERRUPT_CONTROL_9_16", 0x09},
                {"BOARD_REVISION", 0x0A}};
    std::vector<Reg> regs = {{"BOARD_REVISION", 0x00}, {"SFP_I2C_MUX_SELECT", 0x01}};
    static const char *const groups[] = {"1_8", "9_16", "17_24", "25_32", "33_40", "41_48"};
    static const char *const signals[] = {"SFP_MOD_ABS_", "SFP_MOD_TX_DISABLE_", "SFP_MOD_RX_LOS_",
                                          "SFP_MOD_TX_FAULT_"};
    // Static, so that the c_str pointers stay valid after the return. It is filled once and
    // completely before a pointer is taken: a later push_back could move the strings and leave
    // earlier rows dangling.
    static std::vector<std::string> names; // the Reg rows point into it
    if (names.empty())
        for (const char *signal : signals)
            for (const char *g : groups)
                names.push_back(std::string(signal) + g);
    // The groups run fastest and the registers follow on from 0x02: index 0 is SFP_MOD_ABS_1_8 at
    // 0x02, index 6 is SFP_MOD_TX_DISABLE_1_8 at 0x08, and index 23 is SFP_MOD_TX_FAULT_41_48 at
    // 0x19.
    for (std::size_t i = 0; i < names.size(); ++i)
        regs.push_back({names[i].c_str(), static_cast<int>(2 + i)});
    return regs;
}

// One line of a dump as the format gives it.
std::string dump_line(const char *name, int reg, int value)
{
    // Eight digits and a final zero, highest bit first: 0x12 becomes 00010010. Higher bits of a
    // negative value are left out here.
    char bits[9] = {};
    for (int i = 0; i < 8; ++i)
        bits[i] = (value >> (7 - i)) & 1 ? '1' : '0';
    char line[128];
    // The name is right-aligned in 32 columns and cut there. Two hex digits are a minimum, so a
    // negative status, cast to unsigned, prints all eight.
    std::snprintf(line, sizeof(line), "  %32.32s [0x%.2x] = 0x%.2x %s\n", name, reg,
                  static_cast<unsigned>(value), bits);
    return line;
}

struct DumpCase {
    // Start of the exported function's name: "sys" leads to sys_cpld_dump.
    const char *cpld;
    int address;
    // Member function that picks this CPLD's simulated registers from the chassis, the source of
    // the expected values.
    vexa::sim::CpldRegisters &(vexa::sim::Chassis::*registers)() const;
    std::vector<Reg> (*regs)(Model);
};

// The order matters: LineCountsOfTheModel pairs its counts with these rows by index, and the
// failure test takes dumps[1] as the master. The lambda drops the model because the system table
// is the same for both.
const DumpCase dumps[] = {
    {"sys", 0x31, &vexa::sim::Chassis::system_cpld, [](Model) { return sys_regs(); }},
    {"master", 0x32, &vexa::sim::Chassis::master_cpld, master_regs},
    {"slave", 0x33, &vexa::sim::Chassis::slave_cpld, slave_regs},
};

// Takes over the fixture's set-up and helpers but not SystemTest's test cases, and needs its own
// instantiation below.
class DumpTest : public SystemTest
{
  protected:
    // Returns a pointer to the library's dump function, which takes the stream to print to.
    void (*dump(const DumpCase &d) const)(hux_pvs *)
    {
        return lib().fn<void (*)(hux_pvs *)>(std::string(d.cpld) + "_cpld_dump");
    }
};

TEST_P(DumpTest, EveryRegisterOfTheTableInTableOrder)
{
    for (const DumpCase &d : dumps) {
        SCOPED_TRACE(d.cpld);
        chassis->clear_transactions();
        // A new stream for each CPLD, so the text compared below comes from one dump alone.
        LibraryStream out(lib());
        dump(d)(out.get());
        vexa::sim::CpldRegisters &cpld = ((*chassis).*(d.registers))();
        std::string expected;
        std::vector<std::string> reads;
        for (const Reg &r : d.regs(GetParam())) {
            expected += dump_line(r.name, r.reg, cpld.get(static_cast<uint8_t>(r.reg)));
            reads.push_back(cpld_line(d.address, "rd " + hex2(r.reg)));
        }
        EXPECT_EQ(out.text(), expected);
        EXPECT_EQ(bus_log(), reads);
    }
}

TEST_P(DumpTest, LineCountsOfTheModel)
{
    const std::size_t master_lines = per_model<std::size_t>(GetParam(), 17, 20);
    const std::size_t slave_lines = per_model<std::size_t>(GetParam(), 26, 11);
    const std::size_t expected[] = {7, master_lines, slave_lines};
    for (std::size_t i = 0; i < std::size(dumps); ++i) {
        LibraryStream out(lib());
        dump(dumps[i])(out.get());
        const std::string text = out.text();
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), expected[i])
            << dumps[i].cpld;
    }
    // The master CPLD's register 0 has no entry and is not dumped.
    const std::vector<std::string> log = bus_log();
    // The log runs on over the three dumps: entries 0 to 6 are the system CPLD's seven reads, so
    // entry 7 is the master's first.
    EXPECT_EQ(log[7], cpld_line(0x32, "rd 01"));
}

TEST_P(DumpTest, FailedReadsShowTheirStatusAndTheDumpGoesOn)
{
    chassis->set_not_answering(model().cpld_bus, 0x32);
    LibraryStream out(lib());
    dump(dumps[1])(out.get());
    const std::string text = out.text();
    // -15 (ST_I2C_FAILED) as it came back: 0xfffffff1, low eight bits 11110001.
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              std::string(20, ' ') + "BOARD_REVISION [0x01] = 0xfffffff1 11110001\n");
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              master_regs(GetParam()).size())
        << "the dump goes on after a failure";
}

INSTANTIATE_TEST_SUITE_P(Models, DumpTest, ::testing::ValuesIn(models()), model_label);

} // namespace
} // namespace tarn_test
