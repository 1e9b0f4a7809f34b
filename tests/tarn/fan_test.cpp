// Fans of both driver libraries, one table of cases run against each.
// Chassis fans 1..6 through the sysfs attributes of two fan controllers
// (model A "3-002a" and "3-0029", model B "11-002a" and "11-0029": fans 1
// and 2 on the first as fan1 and fan2, fans 3..6 on the second as fan3,
// fan4, fan1, fan2), tray presence in master-CPLD registers 0x08 (bits 0x40
// and 0x80) and 0x09 (bit 0x01), tray identity from the trays' FRU EEPROM
// files ("-0053", "-0052", "-0051"); power-supply fans 7 and 8 over PMBus
// with packet error checking at 0x59 and 0x58 of the supply bus (model A
// bus 6, model B bus 2).
#include "vexa_test/models.hpp"

#include "vexa_test/fru_images.hpp"
#include "vexa/fani.h"
#include "vexa_test/log_capture.hpp"

#include <cerrno>
#include <climits>
#include <cstring>

namespace tarn_test
{
namespace
{

using vexa::sim::UnitState;
using vexa_test::FixedFru;
using vexa_test::tlv_fru;

// Both bits are expected even for an absent fan, while the percentage bit appears only after a
// speed was obtained; this is why the two are kept as separate constants.
constexpr uint32_t caps_rpm = 0x04 | 0x10;
constexpr uint32_t caps_percentage = 0x20;

// Chassis fan attributes as the switch description names them.
struct FanFiles {
    std::string input, target, alarm;
};

// Both tables are indexed by the fan number, with a filler at 0, so n must be 1 to 6; nothing
// checks it. The attribute numbers start again on the second controller: fan 5 of model A becomes
// "3-0029" with attribute 1, which gives /sys/bus/i2c/devices/3-0029/fan1_input.
FanFiles files_of(const ModelFacts &m, int n)
{
    static const char *const devices[] = {"", "002a", "002a", "0029", "0029", "0029", "0029"};
    static const int attr[] = {0, 1, 2, 3, 4, 1, 2};
    const std::string base = std::string("/sys/bus/i2c/devices/") + m.i2c_prefix + devices[n] +
                             "/fan" + std::to_string(attr[n]);
    return {base + "_input", base + "_target", base + "_alarm"};
}

// Trays count from 0 here, unlike the fans, and their addresses run downwards: tray 0 is 0053 and
// tray 2 is 0051. Fans 1 and 2 belong to tray 0, 3 and 4 to tray 1, 5 and 6 to tray 2.
std::string tray_fru_file(const ModelFacts &m, int tray)
{
    static const char *const devices[] = {"0053", "0052", "0051"};
    return std::string("/sys/bus/i2c/devices/") + m.i2c_prefix + devices[tray] + "/eeprom";
}

// Checks the part of a record that does not depend on the fan's condition, so it holds for present
// and absent fans alike and for the library's own table entries. Status, caps, speed and identity
// are left to the caller.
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
    EXPECT_EQ(info.hdr.id, fan_oid(n));
    EXPECT_EQ(text(info.hdr.description), descriptions[n]);
    EXPECT_EQ(info.hdr.parent, 0u);
    for (oid child : info.hdr.children)
        EXPECT_EQ(child, 0u);
    EXPECT_EQ(info.fan_word, 0);
}

// Tray 0 carries the fixed layout of fan type 1, tray 1 TlvInfo of type 2
// (extension type 1), tray 2 the fixed layout of an unknown type 7; every
// chassis fan turns at 10000 RPM.
void put_trays(vexa::sim::Chassis &chassis, const ModelFacts &m)
{
    // In the fixed layout the fan type sits in unit[1]; the supply type used further down sits in
    // unit[0]. The three trays together cover both FRU formats and the case of a type that adds no
    // bits.
    FixedFru t0;
    t0.part_number = "FT-M7xF2B";
    t0.unit[1] = 1;
    chassis.write_sysfs_binary(tray_fru_file(m, 0), t0.image());
    chassis.write_sysfs_binary(
        tray_fru_file(m, 1),
        tlv_fru("FT-F2B-R", "FT26140002", {"581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"}));
    FixedFru t2;
    t2.part_number = "FT-OTHER";
    t2.unit[1] = 7;
    chassis.write_sysfs_binary(tray_fru_file(m, 2), t2.image());
    for (int n = 1; n <= 6; ++n)
        chassis.set_fan_rpm(n, 10000);
    chassis.settle();
}

class FanTest : public ModelTest
{
  protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        put_trays(*chassis, model());
        // Cleared last, so that a test which expects an empty or exact bus log does not see
        // traffic from the set-up.
        chassis->clear_transactions();
    }
    fan_info_record get(int n, int expected = ST_OK) const
    {
        fan_info_record info;
        // The record starts as garbage, not zeros, so a field the library forgets to write shows
        // up as a mismatch where a test expects 0 or an empty string.
        std::memset(&info, 0xA5, sizeof(info));
        // A wrong return code is recorded without stopping, and the record is returned in any
        // case, because several tests look at what was filled in before a failure.
        EXPECT_EQ(info_get(fan_oid(n), &info), expected) << "fan " << n;
        return info;
    }
    int info_get(oid id, fan_info_record *info) const
    {
        // The function is found by name and its type is spelled out by hand. The compiler cannot
        // compare it with the library's own declaration, so a changed signature must be changed
        // here too.
        return lib().fn<int (*)(oid, fan_info_record *)>("vexa_fani_info_get")(id, info);
    }
    int rpm_set(oid id, int rpm) const
    {
        return lib().fn<int (*)(oid, int)>("vexa_fani_rpm_set")(id, rpm);
    }
    FanFiles files(int n) const { return files_of(model(), n); }
    // Builds one line of the bus log: bus, device address 32, operation and register, the last
    // three without a 0x prefix. Tests compare whole logs, so the text must match exactly.
    std::string cpld_read(int reg) const
    {
        return std::to_string(model().cpld_bus) + "/32 rd " + hex2(reg);
    }
    // What reading a power-supply fan puts on the bus: the supply's state
    // (its status register and, present and good, its FRU), the speed with
    // PEC, and the FRU again for the type.
    std::vector<std::string> psu_fan_read(int n) const
    {
        // The supply's FRU and its PMBus device are two addresses on one bus: 0x51 and 0x59 for
        // fan 7, 0x50 and 0x58 for fan 8. Tests can therefore silence one of them and still get
        // answers from the other.
        const int fru = n == 7 ? 0x51 : 0x50;
        const int pmbus = n == 7 ? 0x59 : 0x58;
        const std::string speed =
            std::to_string(model().psu_bus) + "/" + hex2(pmbus) + " rdw 90 pec";
        return std::vector<std::string>{cpld_read(0x03)} +
               eeprom_reads(model(), model().psu_bus, fru) + std::vector<std::string>{speed} +
               eeprom_reads(model(), model().psu_bus, fru);
    }
    std::string duty_command(int n, int duty) const
    {
        // The duty is a 16-bit word sent low byte first, and since it is at most 100 the high byte
        // is 00. Duty 100 for fan 8 on model A reads "6/58 wrw 3b 64 00 pec".
        return std::to_string(model().psu_bus) + "/" + hex2(n == 7 ? 0x59 : 0x58) + " wrw 3b " +
               hex2(duty) + " 00 pec";
    }
    // What a fan controller's target attribute holds, up to the first NUL.
    std::string target_text(int n) const
    {
        const auto written = chassis->read_sysfs(files(n).target);
        // The two bracketed markers can never equal a decimal number, so a missing file or a
        // missing terminator fails the comparison and names the reason. The terminating NUL is
        // thus part of what the tests require.
        if (!written)
            return "(missing)";
        const std::size_t nul = written->find('\0');
        return nul == std::string::npos ? *written + "(no NUL)" : written->substr(0, nul);
    }
};

// Fans are checked in pairs because two share a tray: the identity and type bits come from the
// tray, the speed from the fan's own attribute. Type 1 adds status 0x8 and caps 0x2, type 2 adds
// 0x4 and 0x1, and the unknown type 7 adds nothing yet still yields model and serial.
TEST_P(FanTest, HealthyChassisFans)
{
    struct Row {
        int n;
        uint32_t type_status, type_caps;
        const char *model;
        const char *serial;
        int presence_reg;
    };
    // The literal is split because a hex escape takes every hex digit that follows; unsplit, \x03
    // would swallow the 9876.
    const char *const fixed_serial = "US0K2J8RDEL01\x01\x02\x03"
                                     "9876";
    const Row rows[] = {
        {1, 0x8, 0x2, "FT-M7xF2B", fixed_serial, 0x08},
        {2, 0x8, 0x2, "FT-M7xF2B", fixed_serial, 0x08},
        {3, 0x4, 0x1, "FT-F2B-R", "FT26140002", 0x08},
        {4, 0x4, 0x1, "FT-F2B-R", "FT26140002", 0x08},
        {5, 0, 0, "FT-OTHER", fixed_serial, 0x09},
        {6, 0, 0, "FT-OTHER", fixed_serial, 0x09},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.n);
        // Without this the log would also hold the reads of the earlier rows, and the exact
        // comparison below would fail from the second row on.
        chassis->clear_transactions();
        const fan_info_record info = get(r.n);
        expect_template(info, r.n);
        EXPECT_EQ(info.status, STATUS_PRESENT | r.type_status);
        EXPECT_EQ(info.caps, caps_rpm | caps_percentage | r.type_caps);
        EXPECT_EQ(info.rpm, 10000);
        EXPECT_EQ(info.percentage, 52); // 10000 x 100 / 19000
        EXPECT_EQ(text(info.model), r.model);
        EXPECT_EQ(text(info.serial), r.serial);
        EXPECT_EQ(bus_log(), std::vector<std::string>{cpld_read(r.presence_reg)})
            << "the rest is sysfs";
    }
}

// A chassis fan has failed at 1000 RPM or less, or when its alarm value is anything but 0,
// negative values included. A failed fan reports speed and percentage as 0 but keeps the
// percentage capability. Percentages are cut, not rounded: 1001 x 100 / 19000 is 5.27 and gives 5.
TEST_P(FanTest, SpeedAndAlarmDecideFailure)
{
    struct Case {
        int rpm;
        const char *alarm;
        bool failed;
        int expected_rpm, percentage;
    };
    const Case cases[] = {
        {1000, "0\n", true, 0, 0},         {1001, "0\n", false, 1001, 5},
        {20000, "0\n", false, 20000, 105}, // no clamping
        {19000, "0\n", false, 19000, 100}, {0, "0\n", true, 0, 0},
        {12000, "1\n", true, 0, 0},        {12000, "-1\n", true, 0, 0},
        {12000, "0\n", false, 12000, 63},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rpm) + " " + c.alarm);
        // Speed and alarm are both written anew for each case, so no case depends on the one
        // before it.
        chassis->set_fan_rpm(3, c.rpm);
        chassis->write_sysfs(files(3).alarm, c.alarm);
        const fan_info_record info = get(3);
        // The mask leaves out the type bits that tray 1 adds; they play no part in this test.
        EXPECT_EQ(info.status & (STATUS_PRESENT | STATUS_FAILED),
                  STATUS_PRESENT | (c.failed ? STATUS_FAILED : 0u));
        EXPECT_EQ(info.rpm, c.expected_rpm);
        EXPECT_EQ(info.percentage, c.percentage);
        EXPECT_NE(info.caps & caps_percentage, 0u);
    }
}

// The product with 100 is about 2.1 x 10^11, far beyond 32 bits, so it needs a wider type before
// the division. The quotient itself fits an int again.
TEST_P(FanTest, PercentageOfHugeSpeedsDoesNotOverflow)
{
    chassis->set_fan_rpm(1, INT_MAX);
    const fan_info_record info = get(1);
    EXPECT_EQ(info.rpm, INT_MAX);
    EXPECT_EQ(info.percentage, 11302545); // 2147483647 x 100 / 19000
}

// An absent fan is a successful read, not an error: the call returns ST_OK with the status
// cleared, and the identity is empty. A set presence bit means that the tray is missing.
TEST_P(FanTest, RemovedTrayMakesItsFansAbsent)
{
    chassis->set_fan_tray(1, UnitState::removed); // register 0x08 bit 0x80
    for (int n : {3, 4}) {
        const fan_info_record info = get(n);
        expect_template(info, n);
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
    // 0x55 has bit 0x40 set and bit 0x80 clear, so this value marks tray 0 as missing and tray 1
    // as present.
    chassis->master_cpld().set(0x08, 0x55); // tray 0 absent
    EXPECT_EQ(get(1).status, 0u);
}

// The call still returns ST_OK: a presence register that cannot be read is not passed on as an
// error. A negative error code has many bits set, so it must be recognised as a failure before any
// presence bit is tested in it.
TEST_P(FanTest, UnreadablePresenceMeansAbsent)
{
    // Whatever bits the failure status has.
    for (const MasterCpldFault &c : master_cpld_faults()) {
        SCOPED_TRACE(c.what);
        // Removes the previous fault first, so that each one is shown to be enough by itself.
        chassis->clear_faults();
        c.fault(*chassis);
        for (int n = 1; n <= 6; ++n) {
            const fan_info_record info = get(n);
            EXPECT_EQ(info.status, 0u) << n;
            EXPECT_EQ(info.caps, caps_rpm);
            EXPECT_EQ(text(info.model), "") << "nothing read after the failed presence";
        }
    }
}

// Each step damages a different fan, so the damage can pile up without affecting later steps. The
// partly filled records also fix the order of reading: presence, tray FRU, speed, then alarm.
TEST_P(FanTest, SysfsAttributeFailures)
{
    // Speed attribute missing: the fan is absent; unreadable or empty: the
    // read's status, with what was filled so far.
    chassis->remove_sysfs(files(2).input);
    fan_info_record info = get(2);
    EXPECT_EQ(info.status & STATUS_PRESENT, 0u);
    EXPECT_EQ(text(info.model), "FT-M7xF2B") << "the FRU was read before";

    chassis->set_sysfs_unreadable(files(3).input);
    info = get(3, ST_INTERNAL);
    EXPECT_EQ(info.status & STATUS_PRESENT, STATUS_PRESENT);
    EXPECT_EQ(text(info.model), "FT-F2B-R");

    // Alarm missing: no alarm; unreadable or empty: the read's status.
    chassis->write_sysfs(files(4).alarm, "");
    info = get(4, ST_INTERNAL);
    EXPECT_EQ(info.rpm, 10000) << "the speed was read before";

    chassis->remove_sysfs(files(5).alarm);
    info = get(5);
    EXPECT_EQ(info.status & (STATUS_PRESENT | STATUS_FAILED), STATUS_PRESENT);
    EXPECT_EQ(info.rpm, 10000);

    auto *vexalib_log = static_cast<hux_log *>(lib().symbol("__hux_log_vexalib__"));
    ASSERT_NE(vexalib_log, nullptr);
    // The capture has to exist before the failing read, or the message would be gone by the time
    // it is searched for.
    vexa_test::LogCapture messages(*vexalib_log);
    chassis->set_sysfs_unreadable(files(6).alarm);
    info = get(6, ST_INTERNAL);
    EXPECT_EQ(info.rpm, 10000) << "the speed was read before";
    EXPECT_TRUE(messages.find("[vexalib] Failed to read input file '" + files(6).alarm + "'"));
}

TEST_P(FanTest, UnreadableOrCorruptTrayFruLeavesIdentityUnset)
{
    chassis->remove_sysfs(tray_fru_file(model(), 0));
    std::vector<uint8_t> corrupt =
        tlv_fru("FT-F2B-R", "FT26140002", {"581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"});
    // One flipped bit is enough: TlvInfo carries a CRC-32 over its contents, so the image as a
    // whole no longer passes and none of its fields may be used.
    corrupt[30] ^= 0x10;
    chassis->write_sysfs_binary(tray_fru_file(model(), 1), corrupt);
    // Fan 1 has no FRU file and fan 3 a corrupt one. Both must end the same way, with ST_OK and a
    // normal speed, since the identity is not needed to report a fan.
    for (int n : {1, 3}) {
        const fan_info_record info = get(n);
        EXPECT_EQ(info.status, STATUS_PRESENT) << "still reported, without type bits";
        EXPECT_EQ(info.caps, caps_rpm | caps_percentage);
        EXPECT_EQ(text(info.model), "");
        EXPECT_EQ(text(info.serial), "");
        EXPECT_EQ(info.rpm, 10000);
    }
}

// Every fan gets a speed of its own, so a write to the wrong controller is noticed; fans 1 and 5,
// for example, both use attribute 1 but on different devices.
TEST_P(FanTest, ChassisFanSpeedGoesToTheTargetAttribute)
{
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(rpm_set(fan_oid(n), 12000 + n), ST_OK);
        EXPECT_EQ(target_text(n), std::to_string(12000 + n));
    }
    // Written unchanged, without range check.
    EXPECT_EQ(rpm_set(fan_oid(1), -300), ST_OK);
    EXPECT_EQ(target_text(1), "-300");
    // An empty log also shows that setting a speed does not read the tray's presence first.
    EXPECT_TRUE(bus_log().empty());

    chassis->remove_sysfs(files(2).target);
    EXPECT_EQ(rpm_set(fan_oid(2), 9000), ST_MISSING);
}

// The fan number is the low 24 bits of the id, and only 1 to 8 are valid. The ids tried are the
// one below the range, the one above it and the largest possible.
TEST_P(FanTest, NumbersOutsideTheTableAreInvalidWithoutBusTraffic)
{
    for (oid id : {0x03000000u, 0x03000009u, 0x03FFFFFFu}) {
        fan_info_record info{};
        EXPECT_EQ(info_get(id, &info), ST_INVALID);
        EXPECT_EQ(rpm_set(id, 7000), ST_INVALID);
    }
    // The inner functions have narrower ranges: 7 is a valid fan but not a chassis fan, and there
    // is no supply 3. The null record shows that the number must be rejected before the record is
    // touched.
    EXPECT_EQ(lib().fn<int (*)(int, fan_info_record *)>("sys_fan_info_get__")(7, nullptr),
              ST_INVALID);
    EXPECT_EQ(lib().fn<int (*)(int, int)>("sys_fan_target_set__")(0, 1000), ST_INVALID);
    EXPECT_EQ(lib().fn<int (*)(oid, int)>("psu_fan_target_set__")(0x04000003, 1000), ST_INVALID);
    EXPECT_TRUE(bus_log().empty());
}

// The id in the result comes from the fan table and is not an echo of the request, so it carries
// the fan type byte although the caller passed another.
TEST_P(FanTest, TypeByteIsNotLookedAt)
{
    fan_info_record info{};
    ASSERT_EQ(info_get(0x05000001, &info), ST_OK);
    EXPECT_EQ(info.hdr.id, fan_oid(1));
}

// Fan and device tables have an unused entry 0 so that the fan number is the index, while the FRU
// table is indexed by tray from 0. The table entries say present with no caps; a read has to clear
// or extend that according to what it finds.
TEST_P(FanTest, ExportedTablesAreTheSwitchDescriptions)
{
    const auto *fans = static_cast<const fan_info_record *>(lib().symbol("fans__"));
    const auto *devices =
        static_cast<const sys_fan_device_record *>(lib().symbol("sys_fan_devices__"));
    const auto *frus = static_cast<const char *const *>(lib().symbol("sys_fan_fru_devices__"));
    ASSERT_TRUE(fans && devices && frus);
    EXPECT_EQ(fans[0].hdr.id, 0u);
    for (int n = 1; n <= 8; ++n) {
        expect_template(fans[n], n);
        EXPECT_EQ(fans[n].status, STATUS_PRESENT);
        EXPECT_EQ(fans[n].caps, 0u);
    }
    EXPECT_EQ(devices[0].device, nullptr);
    // Starts at 1 because the device name of entry 0 is null, and building a std::string from null
    // is undefined.
    for (int n = 1; n <= 6; ++n) {
        const FanFiles f = files(n);
        const std::string dir = "/sys/bus/i2c/devices/" + std::string(devices[n].device);
        EXPECT_EQ(dir + "/" + devices[n].speed, f.input);
        EXPECT_EQ(dir + "/" + devices[n].target, f.target);
        EXPECT_EQ(dir + "/" + devices[n].alarm, f.alarm);
    }
    for (int t = 0; t < 3; ++t)
        EXPECT_EQ("/sys/bus/i2c/devices/" + std::string(frus[t]) + "/eeprom",
                  tray_fru_file(model(), t));
}

TEST_P(FanTest, InitDoesNothing)
{
    EXPECT_EQ(lib().fn<int (*)()>("vexa_fani_init")(), ST_OK);
    EXPECT_TRUE(bus_log().empty());
}

// ---- power-supply fans

TEST_P(FanTest, HealthyPowerSupplyFans)
{
    // Supply 1: the fixed layout of PSU type 1; supply 2: TlvInfo type 0
    // (FRU type 1): both fans of type 1.
    chassis->psu_pmbus(1).set_fan_rpm(7200);
    // Supply fans are measured against 18000 RPM, not the 19000 of the chassis fans: 7200 x 100 /
    // 18000 = 40.
    chassis->psu_pmbus(2).set_fan_rpm(18000);
    for (int n : {7, 8}) {
        SCOPED_TRACE(n);
        chassis->clear_transactions();
        const fan_info_record info = get(n);
        expect_template(info, n);
        EXPECT_EQ(info.status, STATUS_PRESENT | 0x8u);
        EXPECT_EQ(info.caps, caps_rpm | caps_percentage | 0x2u);
        EXPECT_EQ(info.rpm, n == 7 ? 7200 : 18000);
        EXPECT_EQ(info.percentage, n == 7 ? 40 : 100);
        EXPECT_EQ(text(info.model), "") << "a power-supply fan has no FRU identity";
        EXPECT_EQ(text(info.serial), "");
        EXPECT_EQ(bus_log(), psu_fan_read(n));
    }
}

TEST_P(FanTest, PowerSupplyFanSharesItsSupplysState)
{
    chassis->set_psu(2, UnitState::removed);
    // A removed supply makes its fan absent, whereas a failed one below leaves it present and
    // failed. In the failed case the FRU is not read either, so no type bits appear.
    fan_info_record info = get(8);
    EXPECT_EQ(info.status, 0u);
    EXPECT_EQ(info.caps, caps_rpm);

    chassis->set_psu(1, UnitState::failed);
    chassis->clear_transactions();
    info = get(7);
    EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED);
    EXPECT_EQ(info.caps, caps_rpm);
    EXPECT_EQ(info.rpm, 0);
    EXPECT_EQ(bus_log(), std::vector<std::string>{cpld_read(0x03)})
        << "no speed reading of a failed supply";

    // The supplies' state cannot be read: both supplies, so both fans, absent.
    chassis->set_not_answering(model().cpld_bus, 0x32);
    EXPECT_EQ(get(7).status, 0u);
    EXPECT_EQ(get(8).status, 0u);
}

// Unlike an unreadable chassis speed attribute, which returns ST_INTERNAL, a failed PMBus reading
// returns ST_OK and marks the fan as failed. The type bits survive because the FRU answers at
// another address.
TEST_P(FanTest, FailedSpeedReadingKeepsTheFanPresent)
{
    chassis->set_not_answering(model().psu_bus, 0x59);
    const fan_info_record info = get(7);
    EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED | 0x8u) << "type bits from the FRU";
    EXPECT_EQ(info.caps, caps_rpm | 0x2u) << "no fresh percentage";
    EXPECT_EQ(info.rpm, 0);
}

TEST_P(FanTest, SpeedWordsThatDoNotFitAreFailedReadings)
{
    // Supply 1's FRU does not answer here: the speed alone decides.
    chassis->set_not_answering(model().psu_bus, 0x51);
    struct Case {
        int word;
        bool failed;
        int rpm, percentage;
    };
    // The upper five bits are the shift, taken as 0 to 31, and the lower eleven the mantissa.
    // 0xF001 is 1 shifted by 30 and still fits an int; 0xF801 is 1 shifted by 31 and does not. A
    // speed of 0 is a good reading here, while a chassis fan at 0 counts as failed.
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
        EXPECT_EQ(info.status, STATUS_PRESENT | (c.failed ? STATUS_FAILED : 0u));
        EXPECT_EQ(info.rpm, c.rpm);
        EXPECT_EQ(info.percentage, c.percentage);
        EXPECT_EQ((info.caps & caps_percentage) != 0, !c.failed);
    }
}

// The result is -1 when the value does not fit an int. A zero mantissa gives 0 whatever the
// exponent. A negative word has a negative exponent and shifts right: -1 is mantissa 2047 with
// exponent -1, so 1023. Shifting a 32-bit value by 32 or more is undefined in C++, so such
// exponents must be handled without a plain shift.
TEST_P(FanTest, DecodeLinear11ShiftsTheUnsignedMantissaByTheExponent)
{
    auto decode = lib().fn<int (*)(int)>("fan_decode_linear11");
    ASSERT_NE(decode, nullptr);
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
        EXPECT_EQ(decode(word), value) << "word " << word;
}

// The duty moves in steps of ten between 40 and 100. The pairs sit at the edges: 16200 gives 90
// and 16199 gives 80, 9000 gives 50 and 8999 gives 40. 14000 RPM is 77.7 percent of 18000 yet
// belongs to step 80, so the steps are not a plain rounding down. Even a request for 0 commands
// 40.
TEST_P(FanTest, PowerSupplyFanDuty)
{
    const std::pair<int, int> cases[] = {
        {18000, 100}, {30000, 100}, {17999, 90}, {16200, 90}, {16199, 80}, {14000, 80}, {12600, 70},
        {10800, 60},  {9000, 50},   {8999, 40},  {7200, 40},  {7199, 40},  {0, 40},
    };
    for (const auto &[rpm, duty] : cases) {
        SCOPED_TRACE(rpm);
        chassis->clear_transactions();
        EXPECT_EQ(rpm_set(fan_oid(8), rpm), ST_OK);
        // The write is the whole traffic: the supply's state is not checked before it, and the
        // command is not read back.
        EXPECT_EQ(bus_log(), std::vector<std::string>{duty_command(8, duty)});
        EXPECT_EQ(chassis->psu_pmbus(2).fan_command(), duty);
    }
    chassis->clear_transactions();
    EXPECT_EQ(rpm_set(fan_oid(7), 14400), ST_OK);
    EXPECT_EQ(chassis->psu_pmbus(1).fan_command(), 80);
    EXPECT_EQ(bus_log(), std::vector<std::string>{duty_command(7, 80)});
}

// A chassis fan takes a negative speed as it is, but here it is refused, and before anything
// reaches the bus.
TEST_P(FanTest, NegativePowerSupplyFanRequestIsInvalidWithoutBusTraffic)
{
    EXPECT_EQ(rpm_set(fan_oid(7), -1), ST_INVALID);
    EXPECT_EQ(rpm_set(fan_oid(8), INT_MIN), ST_INVALID);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(FanTest, FailedDutyCommandIsInternal)
{
    chassis->set_not_answering(model().psu_bus, 0x59);
    EXPECT_EQ(rpm_set(fan_oid(7), 7200), ST_INTERNAL);
    // The first fault is lifted so that the second failure can come only from the missing bus.
    // Both give ST_INTERNAL, while a missing target attribute of a chassis fan gives ST_MISSING.
    chassis->clear_faults();
    chassis->remove_bus(model().psu_bus);
    EXPECT_EQ(rpm_set(fan_oid(7), 7200), ST_INTERNAL);
}

INSTANTIATE_TEST_SUITE_P(Models, FanTest, ::testing::ValuesIn(models()), model_label);

// The fan type of a power-supply fan follows its supply's FRU type; one
// case per test.
struct PsuFanTypeCase {
    const char *name;
    uint8_t psu_type;
    uint32_t status, caps;
};

// Types 1 and 3 lead to one pair of bits, 2 and 4 to the other, and type 5 to none.
const PsuFanTypeCase psu_fan_types[] = {
    {"type_1", 1, 0x8, 0x2}, {"type_3", 3, 0x8, 0x2}, {"type_2", 2, 0x4, 0x1},
    {"type_4", 4, 0x4, 0x1}, {"type_5", 5, 0, 0},
};

using PsuFanTypeTest = ModelCaseTest<PsuFanTypeCase>;

TEST_P(PsuFanTypeTest, FanTypeFollowsTheSupply)
{
    FixedFru f;
    f.unit[0] = row().psu_type;
    // Only supply 1 is changed, and fan 7 is the fan that belongs to it. The trays are not filled
    // in this suite, which does not matter since a supply fan reads none of them.
    chassis->psu_fru(1).set_contents(f.image());
    fan_info_record info{};
    ASSERT_EQ(lib().fn<int (*)(oid, fan_info_record *)>("vexa_fani_info_get")(fan_oid(7), &info),
              ST_OK);
    EXPECT_EQ(info.status, STATUS_PRESENT | row().status);
    EXPECT_EQ(info.caps, caps_rpm | caps_percentage | row().caps);
}

// Every model is paired with every supply type, so a new row in the table is run for each model
// without further changes.
INSTANTIATE_TEST_SUITE_P(Models, PsuFanTypeTest,
                         ::testing::Combine(::testing::ValuesIn(models()),
                                            ::testing::ValuesIn(psu_fan_types)),
                         ModelCaseName{});

} // namespace
} // namespace tarn_test
