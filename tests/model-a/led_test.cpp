// The eight front-panel LEDs: fields of master-CPLD registers 0x07, 0x08
// and 0x09 read as modes and set by read-modify-write, with the expected
// values of the LED tables of the hardware description.
#include <cerrno>

#include "support.hpp"
#include "vexa/ledi.h"
#include "vexa/status.h"

using namespace model_a_test;

namespace
{

// Tests reading and setting of the front-panel LEDs by presetting registers of the simulated
// master CPLD, calling the LED functions and comparing the mode and the exact bus steps. An LED is
// a small bit field in a register it shares with other LEDs or with tray presence bits, so a set
// must read the register, change its own field and write the rest back unchanged. The
// value-parameterised suites cover single field values and single writes, and the plain tests
// cover refused requests, bus failures and the start-up sequence.
constexpr oid led(int n)
{
    return 0x05000000u | static_cast<oid>(n);
}

class LedTest : public ChassisTest
{
  protected:
    // Sets registers directly in the simulator. This leaves no transaction behind, so the bus
    // steps in a test are the library's alone.
    vexa::sim::CpldRegisters &master() const { return chassis->master_cpld(); }
};

TEST_F(LedTest, RecordIsTheTemplateWithTheModeOfTheField)
{
    struct Row {
        int n;
        const char *description;
        uint32_t caps;
    };
    const Row rows[] = {
        {1, "Master", 0x00010001},     {2, "Health", 0x0003C000},     {3, "Power", 0x0001C001},
        {4, "System Fan", 0x0001C001}, {5, "Locator", 0x000C0001},    {6, "Fan Tray 0", 0x00014001},
        {7, "Fan Tray 1", 0x00014001}, {8, "Fan Tray 2", 0x00014001},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.n);
        led_info_record info;
        // The non-zero filler exposes a field that the call leaves unwritten, which matters for
        // the zero checks on parent, children and led_word.
        std::memset(&info, 0xA5, sizeof(info));
        ASSERT_EQ(vexa_ledi_info_get(led(r.n), &info), ST_OK);
        EXPECT_EQ(info.hdr.id, led(r.n));
        EXPECT_EQ(text(info.hdr.description), r.description);
        EXPECT_EQ(info.hdr.parent, 0u);
        for (oid child : info.hdr.children)
            EXPECT_EQ(child, 0u);
        EXPECT_EQ(info.status, STATUS_PRESENT);
        EXPECT_EQ(info.caps, r.caps);
        EXPECT_EQ(info.led_word, 0);
    }
}

TEST_F(LedTest, LedControlReadsAsFourModes)
{
    // 0x63 is 0110 0011. Bit 0x01 set means LED 1 is off, 0x02 in field 0x06 is green for LED 2,
    // 0x60 in field 0x60 is green for LED 3, and field 0x18 is clear, so LED 5 is off.
    master().set(0x07, 0x63);
    const std::pair<int, uint32_t> expected[] = {
        {1, LED_MODE_OFF}, {2, LED_MODE_GREEN}, {3, LED_MODE_GREEN}, {5, LED_MODE_OFF}};
    for (const auto &[n, mode] : expected) {
        led_info_record info{};
        ASSERT_EQ(vexa_ledi_info_get(led(n), &info), ST_OK);
        EXPECT_EQ(info.mode, mode) << "LED " << n;
    }
    // The register is read afresh for each LED, even when the previous call has just read the same
    // one.
    EXPECT_EQ(bus_steps(), std::vector<std::string>(4, "2 0x32 byte-data-read 0x07"));
}

struct ReadCase {
    int led;
    int reg;
    uint8_t value;
    int expected; // a mode, or a negative status
};

class LedReadTest : public LedTest, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(LedReadTest, FieldValueGivesMode)
{
    const ReadCase &c = GetParam();
    master().set(static_cast<uint8_t>(c.reg), c.value);
    led_info_record info{};
    const int rv = vexa_ledi_info_get(led(c.led), &info);
    // One field serves both outcomes: a negative value is the status the call must return, and
    // anything else is the mode after ST_OK.
    if (c.expected < 0) {
        EXPECT_EQ(rv, c.expected);
    } else {
        ASSERT_EQ(rv, ST_OK);
        EXPECT_EQ(static_cast<int>(info.mode), c.expected);
    }
    char s[40];
    std::snprintf(s, sizeof(s), "2 0x32 byte-data-read 0x%02x", c.reg);
    EXPECT_EQ(bus_steps(), std::vector<std::string>{s});
}

// The values also set or clear bits outside the LED's field to show that they are ignored. LED 1
// is green with 0xFE, where only its own bit 0x01 is clear. LED 6 is green with 0xC1, although
// 0x40 and 0x80 mark trays absent.
INSTANTIATE_TEST_SUITE_P(
    ModelA, LedReadTest,
    ::testing::Values(
        ReadCase{1, 0x07, 0xFE, LED_MODE_GREEN}, ReadCase{1, 0x07, 0x01, LED_MODE_OFF},
        ReadCase{2, 0x07, 0x00, LED_MODE_GREEN_BLINKING}, ReadCase{2, 0x07, 0x04, LED_MODE_YELLOW},
        ReadCase{2, 0x07, 0x06, LED_MODE_YELLOW_BLINKING}, ReadCase{3, 0x07, 0x20, LED_MODE_YELLOW},
        ReadCase{3, 0x07, 0x40, LED_MODE_YELLOW_BLINKING}, ReadCase{3, 0x07, 0x9F, LED_MODE_OFF},
        ReadCase{4, 0x09, 0x18, LED_MODE_YELLOW_BLINKING}, ReadCase{4, 0x09, 0x09, LED_MODE_YELLOW},
        ReadCase{4, 0x09, 0xE7, LED_MODE_OFF}, ReadCase{5, 0x07, 0x08, LED_MODE_BLUE_BLINKING},
        ReadCase{5, 0x07, 0x10, LED_MODE_BLUE},
        // bits 3 and 4 both set: no mode of the Locator
        ReadCase{5, 0x07, 0x18, ST_INTERNAL}, ReadCase{6, 0x08, 0xC1, LED_MODE_GREEN},
        ReadCase{6, 0x08, 0x03, ST_INTERNAL}, ReadCase{7, 0x08, 0x08, LED_MODE_YELLOW},
        ReadCase{7, 0x08, 0x0C, ST_INTERNAL}, ReadCase{8, 0x08, 0x20, LED_MODE_YELLOW},
        ReadCase{8, 0x08, 0xCF, LED_MODE_OFF}));

// before and written are whole register bytes, so a case also pins the neighbouring bits that must
// survive.
struct SetCase {
    int led;
    int mode;
    int reg;
    uint8_t before;
    uint8_t written;
};

class LedSetTest : public LedTest, public ::testing::WithParamInterface<SetCase>
{
};

TEST_P(LedSetTest, OnlyTheLedsBitsChange)
{
    const SetCase &c = GetParam();
    master().set(static_cast<uint8_t>(c.reg), c.before);
    ASSERT_EQ(vexa_ledi_mode_set(led(c.led), c.mode), ST_OK);
    char read[40], write[48];
    std::snprintf(read, sizeof(read), "2 0x32 byte-data-read 0x%02x", c.reg);
    std::snprintf(write, sizeof(write), "2 0x32 byte-data-write 0x%02x = %02x", c.reg, c.written);
    EXPECT_EQ(bus_steps(), (std::vector<std::string>{read, write}));
}

// The new value is the old one with the field cleared and the mode's bits put in. For the Locator,
// field 0x18, going from blue to blinking takes 0x73 to 0x63 and then to 0x6B. For LED 6, field
// 0x03, yellow takes 0xD5 to 0xD4 and then to 0xD6, with both tray absence bits kept.
INSTANTIATE_TEST_SUITE_P(ModelA, LedSetTest,
                         ::testing::Values(
                             // the Locator set to blue when register 0x07 reads 0x63 writes 0x73
                             SetCase{5, LED_MODE_BLUE, 0x07, 0x63, 0x73},
                             SetCase{5, LED_MODE_BLUE_BLINKING, 0x07, 0x73, 0x6B},
                             SetCase{5, LED_MODE_OFF, 0x07, 0xFF, 0xE7},
                             SetCase{1, LED_MODE_GREEN, 0x07, 0x63, 0x62},
                             SetCase{1, LED_MODE_OFF, 0x07, 0x62, 0x63},
                             SetCase{2, LED_MODE_YELLOW_BLINKING, 0x07, 0x63, 0x67},
                             SetCase{2, LED_MODE_GREEN_BLINKING, 0x07, 0xFF, 0xF9},
                             SetCase{3, LED_MODE_YELLOW_BLINKING, 0x07, 0x63, 0x43},
                             SetCase{3, LED_MODE_GREEN, 0x07, 0x00, 0x60},
                             // the fan LEDs share their registers with the tray presence bits
                             SetCase{4, LED_MODE_YELLOW_BLINKING, 0x09, 0x11, 0x19},
                             SetCase{4, LED_MODE_YELLOW, 0x09, 0x01, 0x09},
                             SetCase{6, LED_MODE_YELLOW, 0x08, 0xD5, 0xD6},
                             SetCase{7, LED_MODE_OFF, 0x08, 0x95, 0x91},
                             SetCase{8, LED_MODE_GREEN, 0x08, 0x65, 0x55}));

TEST_F(LedTest, ModeTheLedCannotShowIsInvalidWithoutBusTraffic)
{
    // The first four are real modes that the given LED lacks; LED 2, for instance, cannot be
    // switched off. The last two, 1 and -1, are refused as well. The check comes before the
    // register read, hence no traffic.
    const std::pair<int, int> cases[] = {{1, LED_MODE_YELLOW},
                                         {2, LED_MODE_OFF},
                                         {5, LED_MODE_GREEN},
                                         {6, LED_MODE_YELLOW_BLINKING},
                                         {3, 1},
                                         {4, -1}};
    for (const auto &[n, mode] : cases)
        EXPECT_EQ(vexa_ledi_mode_set(led(n), mode), ST_INVALID) << n << " " << mode;
    EXPECT_TRUE(chassis->transactions().empty());
}

TEST_F(LedTest, NumbersOutsideOneToEightAreInvalidWithoutBusTraffic)
{
    for (oid id : {0x05000000u, 0x05000009u, 0x05FFFFFFu, 0x00000000u}) {
        led_info_record info{};
        EXPECT_EQ(vexa_ledi_info_get(id, &info), ST_INVALID);
        EXPECT_EQ(vexa_ledi_mode_set(id, LED_MODE_OFF), ST_INVALID);
    }
    EXPECT_TRUE(chassis->transactions().empty());
}

TEST_F(LedTest, TypeByteIsNotLookedAt)
{
    led_info_record info{};
    ASSERT_EQ(vexa_ledi_info_get(0x03000003, &info), ST_OK);
    // The id comes from LED 3's template, not from the 0x03000003 passed in.
    EXPECT_EQ(info.hdr.id, led(3)) << "the record is LED 3's";
}

TEST_F(LedTest, BusFailures)
{
    // The fault covers two transactions: the read made by the info call and the read made by the
    // following set.
    chassis->fail_transaction(2, 0x32, 1, EIO, 2);
    led_info_record info{};
    // The reader turns a bus error into ST_INTERNAL, while the setter passes on the transfer's own
    // status. The missing bus below shows the same split, with ST_INTERNAL against ST_MISSING.
    EXPECT_EQ(vexa_ledi_info_get(led(2), &info), ST_INTERNAL);
    EXPECT_EQ(info.hdr.id, led(2)) << "the template was copied first";
    EXPECT_EQ(vexa_ledi_mode_set(led(2), LED_MODE_GREEN), ST_I2C_FAILED)
        << "the failed transfer's status";
    EXPECT_EQ(bus_steps(), (std::vector<std::string>{"2 0x32 byte-data-read 0x07 failed",
                                                     "2 0x32 byte-data-read 0x07 failed"}))
        << "nothing written after a failed read";

    chassis->remove_bus(2);
    EXPECT_EQ(vexa_ledi_info_get(led(4), &info), ST_INTERNAL);
    EXPECT_EQ(vexa_ledi_mode_set(led(4), LED_MODE_GREEN), ST_MISSING);
}

TEST_F(LedTest, FailedWriteIsReturned)
{
    // Transaction 2 is the write. The read before it succeeds, so the status can only come from
    // the failed write.
    chassis->fail_transaction(2, 0x32, 2, EIO);
    EXPECT_EQ(vexa_ledi_mode_set(led(5), LED_MODE_BLUE), ST_I2C_FAILED);
}

TEST_F(LedTest, StartUpModes)
{
    master().set(0x07, 0x1F); // master off, health blinking amber, locator lit, power off
    master().set(0x08, 0xEA); // trays 0 and 1 absent, tray LEDs yellow
    master().set(0x09, 0x19); // fan LED blinking yellow, tray 2 absent
    // Register 0x07 goes 1F, 1E, 7E, 7A, 62 as LEDs 1, 3, 2 and 5 are set, each step building on
    // the value just written. Register 0x08 goes EA, E9, E5, D5 and keeps 0xC0, so the trays stay
    // marked absent while their LEDs still turn green.
    EXPECT_EQ(vexa_ledi_init(), ST_OK);

    // In the order 1, 3, 2, 4, 5, 6, 7, 8, each a read and a write.
    EXPECT_EQ(bus_steps(), (std::vector<std::string>{
                               "2 0x32 byte-data-read 0x07", "2 0x32 byte-data-write 0x07 = 1e",
                               "2 0x32 byte-data-read 0x07", "2 0x32 byte-data-write 0x07 = 7e",
                               "2 0x32 byte-data-read 0x07", "2 0x32 byte-data-write 0x07 = 7a",
                               "2 0x32 byte-data-read 0x09", "2 0x32 byte-data-write 0x09 = 11",
                               "2 0x32 byte-data-read 0x07", "2 0x32 byte-data-write 0x07 = 62",
                               "2 0x32 byte-data-read 0x08", "2 0x32 byte-data-write 0x08 = e9",
                               "2 0x32 byte-data-read 0x08", "2 0x32 byte-data-write 0x08 = e5",
                               "2 0x32 byte-data-read 0x08", "2 0x32 byte-data-write 0x08 = d5"}));
    // Reads the result back through the public call: everything is green except the Locator, which
    // is off.
    for (int n = 1; n <= 8; ++n) {
        led_info_record info{};
        ASSERT_EQ(vexa_ledi_info_get(led(n), &info), ST_OK);
        EXPECT_EQ(info.mode, n == 5 ? LED_MODE_OFF : LED_MODE_GREEN) << "LED " << n;
    }
}

TEST_F(LedTest, StartUpGoesOnPastFailures)
{
    chassis->set_not_answering(2, 0x32);
    EXPECT_EQ(vexa_ledi_init(), ST_OK);
    // Eight transactions mean one failed read per LED: no write follows a failed read, nothing is
    // retried, and the failures do not change the ST_OK of the start-up call.
    EXPECT_EQ(chassis->transactions().size(), 8u) << "every LED tried once";
}

} // namespace
