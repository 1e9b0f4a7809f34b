// Fans: chassis fans 1..6 through the sysfs attributes of their fan
// controllers (trays' presence in master-CPLD registers 0x08/0x09, tray
// identity from the trays' FRU EEPROMs), power-supply fans 7 and 8 over
// PMBus on bus 6 with packet error checking.
#include <cerrno>
#include <climits>

#include "fru_images.hpp"
#include "support.hpp"
#include "vexa/fani.h"
#include "vexa/status.h"
#include "x86_64_tarn_m71_q5/fans.h"

using namespace model_a_test;

namespace
{

// Runs the fan calls against a simulated chassis and compares the returned record, the text left
// in sysfs and the exact bus transactions with expected values. Fans 1 to 6 get their speed and
// alarm from sysfs and their tray's presence from the bus, while fans 7 and 8 follow the state of
// their power supply. FanTest::SetUp gives the three trays different FRUs and one common speed,
// then empties the transaction list, so a test that looks at the bus sees its own traffic. Tests
// that loop over cases clear the list again wherever they compare exact steps.
constexpr oid fan(int n)
{
    return 0x03000000u | static_cast<oid>(n);
}

// Capability bits expected of a fan even when it is absent. The tests add 0x20 where a percentage
// is reported, and 0x1 or 0x2 where the FRU gives a known type.
constexpr uint32_t caps_rpm = 0x04 | 0x10;

// Chassis fan attributes as the hardware description names them.
struct FanFiles {
    std::string input, target, alarm;
};
FanFiles files_of(int n)
{
    // Both tables are indexed by fan number, with entry 0 as filler, so n must stay within 0..6.
    // Attribute numbers belong to the controller and not to the chassis: fan 5 is dirs[5] = 3-0029
    // with attr[5] = 1, hence /sys/bus/i2c/devices/3-0029/fan1_input, while fan1 under 3-002a is
    // chassis fan 1.
    static const char *const dirs[] = {"",       "3-002a", "3-002a", "3-0029",
                                       "3-0029", "3-0029", "3-0029"};
    static const int attr[] = {0, 1, 2, 3, 4, 1, 2};
    const std::string base =
        std::string("/sys/bus/i2c/devices/") + dirs[n] + "/fan" + std::to_string(attr[n]);
    return {base + "_input", base + "_target", base + "_alarm"};
}

// Indexed by tray from 0, where tray t carries fans 2t+1 and 2t+2. The fan descriptions count the
// same trays from 1, so index 0 is "Fan Tray 1". The EEPROM addresses fall as the tray number
// rises.
const char *const tray_fru_files[] = {"/sys/bus/i2c/devices/3-0053/eeprom",
                                      "/sys/bus/i2c/devices/3-0052/eeprom",
                                      "/sys/bus/i2c/devices/3-0051/eeprom"};

class FanTest : public ChassisTest
{
  protected:
    void SetUp() override
    {
        ChassisTest::SetUp();
        // Tray 0 fixed layout of fan type 1, tray 1 TlvInfo of type 2,
        // tray 2 fixed layout of an unknown type 7.
        FixedFru t0;
        t0.part_number = "FT-M71F2B";
        // unit[1] lands at byte 135, the fan type of a fixed-layout tray. Type 1 leads to status
        // 0x8 and capability 0x2, the TlvInfo tray's type 2 to 0x4 and 0x1, and type 7 to no type
        // bits at all.
        t0.unit[1] = 1;
        chassis->write_sysfs_binary(tray_fru_files[0], t0.image());
        chassis->write_sysfs_binary(
            tray_fru_files[1],
            tlv_fru("FT-M71F2B-R", "FT26140002", {"581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"}));
        FixedFru t2;
        t2.part_number = "FT-OTHER";
        t2.unit[1] = 7;
        chassis->write_sysfs_binary(tray_fru_files[2], t2.image());
        for (int n = 1; n <= 6; ++n)
            chassis->set_fan_rpm(n, 10000);
        chassis->settle();
        // Has to stay last, so that bus traffic caused by the set-up is not counted by tests that
        // expect an exact or empty list.
        chassis->clear_transactions();
    }

    // Reads fan n and checks the returned status, then hands back the record even when that status
    // is an error. Tests rely on this to see how far a failed call had filled it.
    fan_info_record get(int n, int expected = ST_OK)
    {
        fan_info_record info;
        // Filled with a non-zero pattern so that a field the library forgets to write shows up as
        // 0xA5 bytes instead of passing as a zero.
        std::memset(&info, 0xA5, sizeof(info));
        EXPECT_EQ(vexa_fani_info_get(fan(n), &info), expected);
        return info;
    }
};

// Checks the part of the record that does not depend on the fan's condition, so it holds for
// present and absent fans alike. The zero parent, children and fan_word prove something because
// get() filled them with 0xA5 first.
void expect_template(const fan_info_record &info, int n)
{
    static const char *const descriptions[] = {"",
                                               "Fan Tray 1, Left Fan",
                                               "Fan Tray 1, Right Fan",
                                               "Fan Tray 2, Left Fan",
                                               "Fan Tray 2, Right Fan",
                                               "Fan Tray 3, Left Fan",
                                               "Fan Tray 3, Right Fan",
                                               "PSU-1 Fan",
                                               "PSU-2 Fan"};
    EXPECT_EQ(info.hdr.id, fan(n));
    EXPECT_EQ(text(info.hdr.description), descriptions[n]);
    EXPECT_EQ(info.hdr.parent, 0u);
    for (oid child : info.hdr.children)
        EXPECT_EQ(child, 0u);
    EXPECT_EQ(info.fan_word, 0);
}

TEST_F(FanTest, HealthyChassisFans)
{
    struct Row {
        int n;
        uint32_t type_status, type_caps;
        const char *model;
        const char *serial;
        int presence_reg;
    };
    // The fixed-layout serial joins the FixedFru defaults: country "US", "0K2J8R", "DEL01", the
    // date bytes 1, 2, 3 and the sequence "9876", 20 bytes in all. The literal is split before
    // 9876 because those digits would otherwise be read as part of the \x03 escape.
    const Row rows[] = {
        {1, 0x8, 0x2, "FT-M71F2B",
         "US0K2J8RDEL01\x01\x02\x03"
         "9876",
         0x08},
        {2, 0x8, 0x2, "FT-M71F2B",
         "US0K2J8RDEL01\x01\x02\x03"
         "9876",
         0x08},
        {3, 0x4, 0x1, "FT-M71F2B-R", "FT26140002", 0x08},
        {4, 0x4, 0x1, "FT-M71F2B-R", "FT26140002", 0x08},
        {5, 0, 0, "FT-OTHER",
         "US0K2J8RDEL01\x01\x02\x03"
         "9876",
         0x09},
        {6, 0, 0, "FT-OTHER",
         "US0K2J8RDEL01\x01\x02\x03"
         "9876",
         0x09},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.n);
        // Each row expects exactly one transaction, so the previous fan's presence read must be
        // gone.
        chassis->clear_transactions();
        const fan_info_record info = get(r.n);
        expect_template(info, r.n);
        // Compared as a whole, so a stray failure bit or a wrong type bit fails the test too.
        EXPECT_EQ(info.status, STATUS_PRESENT | r.type_status);
        EXPECT_EQ(info.caps, caps_rpm | 0x20u | r.type_caps);
        EXPECT_EQ(info.rpm, 10000);
        // The division drops the fraction: 1000000 / 19000 is 52.6.
        EXPECT_EQ(info.percentage, 52); // 10000 x 100 / 19000
        EXPECT_EQ(text(info.model), r.model);
        EXPECT_EQ(text(info.serial), r.serial);
        char s[40];
        std::snprintf(s, sizeof(s), "2 0x32 byte-data-read 0x%02x", r.presence_reg);
        EXPECT_EQ(bus_steps(), std::vector<std::string>{s}) << "the rest is sysfs";
    }
}

TEST_F(FanTest, SpeedAndAlarmDecideFailure)
{
    struct Case {
        int rpm;
        const char *alarm;
        bool failed;
        int expected_rpm, percentage;
    };
    // A chassis fan fails at 1000 rpm or less, or when its alarm is anything but 0, negative
    // values included. A failed fan reports speed and percentage 0, whatever the attribute holds:
    // 12000 rpm with alarm 1 gives 0. Just above the limit, 1001 x 100 / 19000 is 5.
    const Case cases[] = {
        {1000, "0\n", true, 0, 0},         {1001, "0\n", false, 1001, 5},
        {20000, "0\n", false, 20000, 105}, // no clamping
        {19000, "0\n", false, 19000, 100}, {0, "0\n", true, 0, 0},
        {12000, "1\n", true, 0, 0},        {12000, "-1\n", true, 0, 0},
        {12000, "0\n", false, 12000, 63},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rpm) + " " + c.alarm);
        chassis->set_fan_rpm(3, c.rpm);
        // Speed and alarm are both rewritten for each case because the chassis is shared by the
        // loop and an old alarm would carry over.
        chassis->write_sysfs(files_of(3).alarm, c.alarm);
        const fan_info_record info = get(3);
        // The mask drops the type bit 0x4 that tray 1 adds to fan 3.
        EXPECT_EQ(info.status & (STATUS_PRESENT | STATUS_FAILED),
                  STATUS_PRESENT | (c.failed ? STATUS_FAILED : 0u));
        EXPECT_EQ(info.rpm, c.expected_rpm);
        EXPECT_EQ(info.percentage, c.percentage);
        // A chassis fan that has failed keeps 0x20, because its speed was still read. A
        // power-supply fan whose reading fails loses the bit.
        EXPECT_NE(info.caps & 0x20u, 0u);
    }
}

TEST_F(FanTest, PercentageOfHugeSpeedsDoesNotOverflow)
{
    // INT_MAX x 100 is 214748364700, which does not fit in 32 bits, so the product has to be
    // formed in a wider type before it is divided.
    chassis->set_fan_rpm(1, INT_MAX);
    const fan_info_record info = get(1);
    EXPECT_EQ(info.rpm, INT_MAX);
    EXPECT_EQ(info.percentage, 11302545); // 2147483647 x 100 / 19000
}

TEST_F(FanTest, RemovedTrayMakesItsFansAbsent)
{
    // Tray 1 carries fans 3 and 4, and fans 1, 2, 5 and 6 must not notice its removal.
    chassis->set_fan_tray(1, UnitState::removed); // register 0x08 bit 0x80
    for (int n : {3, 4}) {
        const fan_info_record info = get(n);
        expect_template(info, n);
        // No type bits either: an absent fan takes nothing from the FRU, although the tray's
        // EEPROM file still exists.
        EXPECT_EQ(info.status, 0u);
        EXPECT_EQ(info.caps, caps_rpm);
        EXPECT_EQ(info.rpm, 0);
        EXPECT_EQ(text(info.model), "");
    }
    for (int n : {1, 2, 5, 6})
        EXPECT_EQ(get(n).status & STATUS_PRESENT, STATUS_PRESENT) << n;

    chassis->master_cpld().set(0x09, 0x11); // tray 2 absent, fan LED green
    EXPECT_EQ(get(5).status, 0u);
    EXPECT_EQ(get(6).status, 0u);
    // 0x55 sets bit 0x40, which marks tray 0 absent, and clears 0x80, so tray 1 counts as present
    // again. The low six bits hold the three tray LEDs, here all green.
    chassis->master_cpld().set(0x08, 0x55); // tray 0 absent
    EXPECT_EQ(get(1).status, 0u);
}

TEST_F(FanTest, UnreadablePresenceMeansAbsent)
{
    struct Case {
        const char *what;
        void (*fault)(vexa::sim::Chassis &);
    };
    const Case cases[] = {
        {"transfer fails (ST_I2C_FAILED)",
         [](vexa::sim::Chassis &c) { c.fail_transaction(2, 0x32, 1, EIO, UINT32_MAX); }},
        {"bus missing (ST_MISSING)", [](vexa::sim::Chassis &c) { c.remove_bus(2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing clears the faults between cases, so the bus is removed while the transfer fault
        // of the first case is still set.
        c.fault(*chassis);
        for (int n = 1; n <= 6; ++n) {
            // get() expects ST_OK here: the failed presence read is not returned to the caller but
            // reported as an absent fan.
            const fan_info_record info = get(n);
            EXPECT_EQ(info.status, 0u) << n;
            EXPECT_EQ(info.caps, caps_rpm);
            EXPECT_EQ(text(info.model), "") << "nothing read after the failed presence";
        }
    }
}

TEST_F(FanTest, SysfsAttributeFailures)
{
    // Speed attribute missing: the fan is absent; unreadable or empty: the
    // read's status, with what was filled so far.
    chassis->remove_sysfs(files_of(2).input);
    // The steps of this test show the order of a reading: presence, FRU, speed, alarm. What comes
    // before the failing step stays in the record. Each step uses another fan, so that one fault
    // does not mask the next.
    fan_info_record info = get(2);
    EXPECT_EQ(info.status & STATUS_PRESENT, 0u);
    EXPECT_EQ(text(info.model), "FT-M71F2B") << "the FRU was read before";

    chassis->set_sysfs_unreadable(files_of(3).input);
    info = get(3, ST_INTERNAL);
    EXPECT_EQ(info.status & STATUS_PRESENT, STATUS_PRESENT);
    EXPECT_EQ(text(info.model), "FT-M71F2B-R");

    // Alarm missing: no alarm; unreadable or empty: the read's status.
    chassis->write_sysfs(files_of(4).alarm, "");
    info = get(4, ST_INTERNAL);
    EXPECT_EQ(info.rpm, 10000) << "the speed was read before";

    // A missing alarm file counts as "no alarm", whereas a missing speed file makes the fan
    // absent.
    chassis->remove_sysfs(files_of(5).alarm);
    info = get(5);
    EXPECT_EQ(info.status & (STATUS_PRESENT | STATUS_FAILED), STATUS_PRESENT);
    EXPECT_EQ(info.rpm, 10000);

    chassis->set_sysfs_unreadable(files_of(6).alarm);
    info = get(6, ST_INTERNAL);
    EXPECT_EQ(info.rpm, 10000) << "the speed was read before";
    EXPECT_TRUE(lib_log->find("[vexalib] Failed to read input file '" + files_of(6).alarm + "'"));
}

TEST_F(FanTest, UnreadableOrCorruptTrayFruLeavesIdentityUnset)
{
    chassis->remove_sysfs(tray_fru_files[0]);
    std::vector<uint8_t> corrupt =
        tlv_fru("FT-M71F2B-R", "FT26140002", {"581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"});
    // One flipped bit breaks the CRC-32 that a TlvInfo image carries. The whole image is then
    // refused, so not even the undamaged part number may appear in the record.
    corrupt[30] ^= 0x10;
    chassis->write_sysfs_binary(tray_fru_files[1], corrupt);
    for (int n : {1, 3}) {
        const fan_info_record info = get(n);
        EXPECT_EQ(info.status, STATUS_PRESENT) << "still reported, without type bits";
        EXPECT_EQ(info.caps, caps_rpm | 0x20u);
        EXPECT_EQ(text(info.model), "");
        EXPECT_EQ(text(info.serial), "");
        EXPECT_EQ(info.rpm, 10000);
    }
}

// What a fan controller's target attribute holds, up to the first NUL
// (the written text ends with one).
std::string target_text(vexa::sim::Chassis &c, int n)
{
    // The two markers returned below can never equal a number's text, so a missing file or
    // unterminated text fails the caller's comparison instead of passing unnoticed. Written bytes
    // "12001" plus NUL come back as "12001".
    const auto written = c.read_sysfs(files_of(n).target);
    if (!written)
        return "(missing)";
    const std::size_t nul = written->find('\0');
    return nul == std::string::npos ? *written + "(no NUL)" : written->substr(0, nul);
}

TEST_F(FanTest, ChassisFanSpeedGoesToTheTargetAttribute)
{
    for (int n = 1; n <= 6; ++n) {
        // The speed differs per fan, so a write that lands in another fan's file is caught.
        EXPECT_EQ(vexa_fani_rpm_set(fan(n), 12000 + n), ST_OK);
        EXPECT_EQ(target_text(*chassis, n), std::to_string(12000 + n));
    }
    // Written unchanged, without range check.
    EXPECT_EQ(vexa_fani_rpm_set(fan(1), -300), ST_OK);
    EXPECT_EQ(target_text(*chassis, 1), "-300");
    EXPECT_TRUE(chassis->transactions().empty());

    chassis->remove_sysfs(files_of(2).target);
    // The setter returns the missing file's status, unlike the reader, which answers ST_OK and an
    // absent fan when the speed file is missing.
    EXPECT_EQ(vexa_fani_rpm_set(fan(2), 9000), ST_MISSING);
}

TEST_F(FanTest, NumbersOutsideTheTableAreInvalidWithoutBusTraffic)
{
    // The number is the low 24 bits of the id. The cases are 0, the first number past fan 8 and
    // the largest possible number.
    for (oid id : {0x03000000u, 0x03000009u, 0x03FFFFFFu}) {
        fan_info_record info{};
        EXPECT_EQ(vexa_fani_info_get(id, &info), ST_INVALID);
        EXPECT_EQ(vexa_fani_rpm_set(id, 7000), ST_INVALID);
    }
    // The inner functions check their own, narrower ranges. Fan 7 is valid for the public call but
    // is no chassis fan, and it must be refused before the null record is touched. The supply
    // function takes a supply's id, and there is no supply 3.
    EXPECT_EQ(sys_fan_info_get__(7, nullptr), ST_INVALID);
    EXPECT_EQ(sys_fan_target_set__(0, 1000), ST_INVALID);
    EXPECT_EQ(psu_fan_target_set__(0x04000003, 1000), ST_INVALID);
    EXPECT_TRUE(chassis->transactions().empty());
}

TEST_F(FanTest, TypeByteIsNotLookedAt)
{
    fan_info_record info{};
    ASSERT_EQ(vexa_fani_info_get(0x05000001, &info), ST_OK);
    // The id comes from the fan's template and is not an echo of the caller's 0x05000001.
    EXPECT_EQ(info.hdr.id, fan(1));
}

// ---- power-supply fans

// What reading a power-supply fan puts on the bus: the supply's state (its
// status register and, when present and good, its FRU), the speed, and
// the FRU again for the type.
std::vector<std::string> psu_fan_read(int fru)
{
    // Supply 1 has its FRU at 0x51 and PMBus at 0x59, supply 2 has 0x50 and 0x58.
    const int pmbus = fru == 0x51 ? 0x59 : 0x58;
    char speed[48];
    std::snprintf(speed, sizeof(speed), "6 0x%02x word-data-read 0x90 pec", pmbus);
    return std::vector<std::string>{"2 0x32 byte-data-read 0x03"} + eeprom_block_reads(6, fru) +
           std::vector<std::string>{speed} + eeprom_block_reads(6, fru);
}

TEST_F(FanTest, HealthyPowerSupplyFans)
{
    // Supply 1: fixed layout of PSU type 1; supply 2: TlvInfo type 0 (FRU
    // type 1); both fans commanded to 40 % of 18000.
    chassis->psu_pmbus(1).set_fan_rpm(7200);
    chassis->psu_pmbus(2).set_fan_rpm(18000);
    for (int n : {7, 8}) {
        SCOPED_TRACE(n);
        chassis->clear_transactions();
        const fan_info_record info = get(n);
        expect_template(info, n);
        EXPECT_EQ(info.status, STATUS_PRESENT | 0x8u);
        EXPECT_EQ(info.caps, caps_rpm | 0x20u | 0x2u);
        EXPECT_EQ(info.rpm, n == 7 ? 7200 : 18000);
        EXPECT_EQ(info.percentage, n == 7 ? 40 : 100);
        EXPECT_EQ(text(info.model), "") << "a power-supply fan has no FRU identity";
        EXPECT_EQ(text(info.serial), "");
        EXPECT_EQ(bus_steps(), psu_fan_read(n == 7 ? 0x51 : 0x50));
    }
}

TEST_F(FanTest, PowerSupplyFanTypeFollowsTheSupply)
{
    struct Case {
        uint8_t psu_type;
        uint32_t status, caps;
    };
    const Case cases[] = {{1, 0x8, 0x2}, {3, 0x8, 0x2}, {2, 0x4, 0x1}, {4, 0x4, 0x1}, {5, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.psu_type);
        FixedFru f;
        // For a supply the type is unit byte 0, at offset 134, where a tray image has its number
        // of fans. Types 1 and 3 map to one direction, 2 and 4 to the other, and 5 to neither.
        f.unit[0] = c.psu_type;
        chassis->psu_fru(1).set_contents(f.image());
        const fan_info_record info = get(7);
        EXPECT_EQ(info.status, STATUS_PRESENT | c.status);
        EXPECT_EQ(info.caps, caps_rpm | 0x20u | c.caps);
    }
}

TEST_F(FanTest, PowerSupplyFanSharesItsSupplysState)
{
    chassis->set_psu(2, UnitState::removed);
    fan_info_record info = get(8);
    EXPECT_EQ(info.status, 0u);
    EXPECT_EQ(info.caps, caps_rpm);

    chassis->set_psu(1, UnitState::failed);
    chassis->clear_transactions();
    info = get(7);
    // A failed supply's FRU is not read, so the fan has no type bits even though the EEPROM would
    // answer.
    EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED);
    EXPECT_EQ(info.caps, caps_rpm);
    EXPECT_EQ(info.rpm, 0);
    EXPECT_EQ(bus_steps(), std::vector<std::string>{"2 0x32 byte-data-read 0x03"})
        << "no speed reading of a failed supply";

    // The supply's state cannot be read: both supplies, so both fans, absent.
    chassis->set_not_answering(2, 0x32);
    // Supply 1 was present but failed a moment ago. Losing the register turns that into plain
    // absence, with ST_OK.
    EXPECT_EQ(get(7).status, 0u);
}

TEST_F(FanTest, FailedSpeedReadingKeepsTheFanPresent)
{
    // This silences the PMBus side of supply 1 alone. Its FRU at 0x51 and the presence register
    // still answer, which is why the type bits survive.
    chassis->set_not_answering(6, 0x59);
    const fan_info_record info = get(7);
    EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED | 0x8u) << "type bits from the FRU";
    EXPECT_EQ(info.caps, caps_rpm | 0x2u) << "no fresh percentage";
    EXPECT_EQ(info.rpm, 0);
}

TEST_F(FanTest, SpeedWordsThatDoNotFitAreFailedReadings)
{
    struct Case {
        int word;
        bool failed;
        int rpm, percentage;
    };
    // The upper five bits of the word are the exponent and the lower eleven the mantissa. 0x2465
    // splits into 4 and 0x465 = 1125, giving 18000. A speed of 0 is a good reading here, while a
    // chassis fan at 0 counts as failed. Results above INT_MAX are failed readings.
    const Case cases[] = {
        {0x2465, false, 18000, 100}, // 1125 x 2^4
        {0x0000, false, 0, 0},
        {0x7FFF, false, 67076096, 372644}, // 2047 x 2^15
        {0xF001, false, 1073741824, 5965232},
        {0xF801, true, 0, 0}, // 2^31
        {0xFFFF, true, 0, 0}, // 2047 x 2^31
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        chassis->psu_pmbus(1).set_fan_speed_word(c.word);
        const fan_info_record info = get(7);
        EXPECT_EQ((info.status & STATUS_FAILED) != 0, c.failed);
        EXPECT_EQ(info.rpm, c.rpm);
        EXPECT_EQ(info.percentage, c.percentage);
        EXPECT_EQ((info.caps & 0x20u) != 0, !c.failed);
    }
}

TEST(FanDecodeLinear11, UnsignedMantissaShiftedByTheExponent)
{
    // Words beyond 16 bits are decoded by the same split. -1 has exponent -1 and mantissa 2047,
    // and 2047 shifted right once is 1023. A zero mantissa gives 0 under any exponent, so 40 << 11
    // is 0 while (32 << 11) | 1 is -1. Shifting an int by 32 or more is undefined in C++, so such
    // exponents have to be handled before the shift.
    const std::pair<int, int> cases[] = {
        {0x2465, 18000},
        {0x0000, 0},
        {0x07FF, 2047},
        {0x0801, 2},
        {0x7800, 0},
        {0x7FFF, 67076096},
        {0x8001, 65536},
        {0xF001, 1073741824},
        {0xF801, -1},
        {0xFFFF, -1}, // beyond an int
        {-1, 1023},
        {-2048, 0}, // exponent -1
        {-(11 << 11) + 0x7FF, 0},
        {INT_MIN, 0}, // shifted out entirely
        {INT_MAX, -1},
        {(32 << 11) | 1, -1}, // exponents past 31
        {(40 << 11), 0},
        {0x10000, 0},
    };
    for (const auto &[word, value] : cases)
        EXPECT_EQ(fan_decode_linear11(word), value) << "word " << word;
}

TEST_F(FanTest, PowerSupplyFanDuty)
{
    // The requested speed becomes a duty in steps of ten, at most 100 and never below 40, even for
    // 0 rpm. 17999 already falls to 90. The steps are not all exact tenths of 18000: 14000 still
    // gets 80, although 80 % would be 14400.
    const std::pair<int, int> cases[] = {
        {18000, 100}, {30000, 100}, {17999, 90}, {16200, 90}, {16199, 80}, {14000, 80}, {12600, 70},
        {10800, 60},  {9000, 50},   {8999, 40},  {7200, 40},  {7199, 40},  {0, 40},
    };
    for (const auto &[rpm, duty] : cases) {
        SCOPED_TRACE(rpm);
        chassis->clear_transactions();
        EXPECT_EQ(vexa_fani_rpm_set(fan(8), rpm), ST_OK);
        char s[64];
        // The duty is the low byte of the word and is sent first, followed by a zero high byte. A
        // duty of 40 appears as "28 00".
        std::snprintf(s, sizeof(s), "6 0x58 word-data-write 0x3b = %02x 00 pec", duty);
        EXPECT_EQ(bus_steps(), std::vector<std::string>{s});
        EXPECT_EQ(chassis->psu_pmbus(2).fan_command(), duty);
    }
    EXPECT_EQ(vexa_fani_rpm_set(fan(7), 14400), ST_OK);
    EXPECT_EQ(chassis->psu_pmbus(1).fan_command(), 80);
}

TEST_F(FanTest, NegativePowerSupplyFanRequestIsInvalidWithoutBusTraffic)
{
    // Chassis fans accept a negative speed and write it out, but a supply fan's speed must be
    // turned into a duty, so it is refused before that.
    EXPECT_EQ(vexa_fani_rpm_set(fan(7), -1), ST_INVALID);
    EXPECT_EQ(vexa_fani_rpm_set(fan(8), INT_MIN), ST_INVALID);
    EXPECT_TRUE(chassis->transactions().empty());
}

TEST_F(FanTest, FailedDutyCommandIsInternal)
{
    chassis->set_not_answering(6, 0x59);
    EXPECT_EQ(vexa_fani_rpm_set(fan(7), 7200), ST_INTERNAL);
    // Without this the second failure could still come from the silent device and not from the
    // missing bus.
    chassis->clear_faults();
    chassis->remove_bus(6);
    EXPECT_EQ(vexa_fani_rpm_set(fan(7), 7200), ST_INTERNAL);
}

TEST_F(FanTest, ExportedTablesAreTheHardwareDescriptions)
{
    // Entry 0 of the tables is an empty placeholder, so that a fan's number can index them
    // directly.
    EXPECT_EQ(fans__[0].hdr.id, 0u);
    EXPECT_EQ(fans__[8].hdr.id, fan(8));
    EXPECT_STREQ(fans__[7].hdr.description, "PSU-1 Fan");
    EXPECT_EQ(sys_fan_devices__[0].device, nullptr);
    for (int n = 1; n <= 6; ++n) {
        const FanFiles f = files_of(n);
        // Joins the exported device and attribute names into full paths and compares them with the
        // test's own tables, which ties files_of() to the library's data.
        const std::string dir = "/sys/bus/i2c/devices/" + std::string(sys_fan_devices__[n].device);
        EXPECT_EQ(dir + "/" + sys_fan_devices__[n].speed, f.input);
        EXPECT_EQ(dir + "/" + sys_fan_devices__[n].target, f.target);
        EXPECT_EQ(dir + "/" + sys_fan_devices__[n].alarm, f.alarm);
    }
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ("/sys/bus/i2c/devices/" + std::string(sys_fan_fru_devices__[t]) + "/eeprom",
                  tray_fru_files[t]);
}

TEST_F(FanTest, InitDoesNothing)
{
    EXPECT_EQ(vexa_fani_init(), ST_OK);
    EXPECT_TRUE(chassis->transactions().empty());
}

} // namespace
