// Model B's thermal sensors, its own code: register pairs of the sensor
// chip at bus 10, address 0x4D, read with packet error checking (sensor 1:
// 0x01 / 0x10, sensor 2: 0x23 / 0x24, sensor 3: 0x00 / 0x29; the first holds
// whole degrees, the second only shows that the chip answers), the
// switch-ASIC file "/var/run/broadcom/temp0" (sensor 4) and three
// hardware-monitoring devices under
// "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/"
// (sensor 5 "11-004c", 6 "11-004e", 7 "11-004d"). Sensors 8 and 9 are
// refused.
#include "vexa/status.h"
#include "vexa/thermali.h"

#include "sim/testing.hpp"
#include "vexa_test/bus_lines.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace
{

// Checks what vexa_thermali_info_get reports for sensors 1 to 7 against a simulated chassis. A
// test sets up the hardware state through the chassis or chip(), reads a record with get(), and
// compares it with expect_template() and often with the exact bus lines from bus_log(). Sensors 1
// to 3 come over the bus, while 4 to 7 come from files and must leave the bus log empty. The error
// cases separate a failed sensor, an absent one and a call that returns an error.
constexpr oid sensor(int n)
{
    return 0x02000000u | static_cast<oid>(n);
}

const std::string board_dir = "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/";

// Valid for n from 5 to 7 only, since n - 5 indexes the table unchecked: sensor 6 picks entry 1,
// "11-004e". The devices are not in address order, so the path cannot be computed from n.
std::string board_file(int n)
{
    static const char *const devices[] = {"11-004c", "11-004e", "11-004d"};
    return board_dir + devices[n - 5] + "/temp1_input";
}

struct ChipPair {
    int sensor;
    // Listed in the order they appear on the bus: the temperature register is read first, the
    // check register second.
    int temperature_reg, check_reg;
};
const ChipPair chip_pairs[] = {{1, 0x01, 0x10}, {2, 0x23, 0x24}, {3, 0x00, 0x29}};

class ThermalTest : public vexa::sim::ModelBTest
{
  protected:
    void SetUp() override
    {
        // The base set-up has to come first, because chassis is used right after it. Clearing the
        // log then lets a test compare the whole of it with its own traffic.
        vexa::sim::ModelBTest::SetUp();
        chassis->clear_transactions();
    }
    thermal_info_record get(int n, int expected = ST_OK)
    {
        thermal_info_record info;
        // Filled with a non-zero pattern so that a field the call leaves unwritten shows up as
        // garbage instead of passing for a correct 0, as in the checks on parent, children and an
        // absent sensor's status.
        std::memset(&info, 0xA5, sizeof(info));
        EXPECT_EQ(vexa_thermali_info_get(sensor(n), &info), expected) << "sensor " << n;
        return info;
    }
    vexa::sim::CpldRegisters &chip() const
    {
        return chassis->device<vexa::sim::CpldRegisters>(10, 0x4D);
    }
    std::vector<std::string> bus_log() const
    {
        return vexa_test::bus_lines(chassis->transactions());
    }
    // The " pec" ending is part of the expected line, so a read made without packet error checking
    // does not match.
    static std::string chip_read(int reg) { return "10/4d rd " + vexa_test::hex2(reg) + " pec"; }
};

// Covers just the fields that do not depend on the reading, so it also holds for failed and absent
// sensors; status and temperature are left to the caller. n indexes descriptions directly, with an
// empty entry at 0, and must be 1 to 7.
void expect_template(const thermal_info_record &info, int n)
{
    static const char *const descriptions[] = {
        "", "CPU0", "CPU1", "CPU2", "Switch (Internal)", "Switch (External)", "Ambient", "NIC"};
    EXPECT_EQ(info.hdr.id, sensor(n));
    EXPECT_STREQ(info.hdr.description, descriptions[n]);
    EXPECT_EQ(info.hdr.parent, 0u);
    for (oid child : info.hdr.children)
        EXPECT_EQ(child, 0u);
    EXPECT_EQ(info.caps, 0xFu);
    EXPECT_EQ(info.threshold_1, 45000);
    EXPECT_EQ(info.threshold_2, 55000);
    EXPECT_EQ(info.threshold_3, 60000);
}

TEST_F(ThermalTest, SensorChipPairsInWholeDegrees)
{
    // The default chip: 40, 42 and 38 degrees.
    const int degrees[] = {0, 40, 42, 38};
    for (const ChipPair &p : chip_pairs) {
        SCOPED_TRACE(p.sensor);
        // The log is compared whole in every round, so the previous sensor's two reads have to go
        // first.
        chassis->clear_transactions();
        const thermal_info_record info = get(p.sensor);
        expect_template(info, p.sensor);
        EXPECT_EQ(info.status, STATUS_PRESENT);
        EXPECT_EQ(info.temperature, degrees[p.sensor] * 1000);
        EXPECT_EQ(bus_log(),
                  (std::vector<std::string>{chip_read(p.temperature_reg), chip_read(p.check_reg)}));
    }
}

TEST_F(ThermalTest, TheSecondRegisterIsOnlyACheck)
{
    // 0x2A at register 0x23 is 42000 millidegrees, whatever 0x24 holds.
    chip().set(0x23, 0x2A);
    for (int check : {0x00, 0x7F, 0xFF}) {
        chip().set(0x24, static_cast<uint8_t>(check));
        EXPECT_EQ(get(2).temperature, 42000) << check;
    }
    // The raw byte counts whole degrees and is scaled by 1000: 0x7F is 127, which gives 127000.
    const std::pair<int, int> values[] = {{0x00, 0}, {0x01, 1000}, {0x7F, 127000}};
    for (const auto &[raw, millidegrees] : values) {
        chip().set(0x01, static_cast<uint8_t>(raw));
        EXPECT_EQ(get(1).temperature, millidegrees) << raw;
    }
}

TEST_F(ThermalTest, FailedChipReadsMarkTheSensorFailed)
{
    // Either read of the pair failing marks the sensor failed, with no
    // temperature, and the call still succeeds; both reads are made.
    chassis->fail_transaction(10, 0x4D, 1, EIO);
    thermal_info_record info = get(1);
    EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED);
    EXPECT_EQ(info.temperature, 0);
    expect_template(info, 1);
    EXPECT_EQ(bus_log(), (std::vector<std::string>{chip_read(0x01) + " failed", chip_read(0x10)}));

    chassis->clear_transactions();
    // The 2 selects the second transfer with the chip, the check read, so the temperature read
    // before it succeeds and its value must still be dropped.
    chassis->fail_transaction(10, 0x4D, 2, EIO);
    info = get(2);
    EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED);
    EXPECT_EQ(info.temperature, 0) << "a reading whose check failed is not kept";
    EXPECT_EQ(bus_log(), (std::vector<std::string>{chip_read(0x23), chip_read(0x24) + " failed"}));
}

TEST_F(ThermalTest, SilentOrMissingChip)
{
    chassis->set_not_answering(10, 0x4D);
    for (const ChipPair &p : chip_pairs) {
        const thermal_info_record info = get(p.sensor);
        EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED) << p.sensor;
        EXPECT_EQ(info.temperature, 0);
    }
    // Three sensors with two reads each: a chip that does not answer the first read is still asked
    // for the second.
    EXPECT_EQ(bus_log().size(), 6u);
    chassis->remove_bus(10);
    for (const ChipPair &p : chip_pairs)
        EXPECT_EQ(get(p.sensor).status, STATUS_PRESENT | STATUS_FAILED) << p.sensor;
}

TEST_F(ThermalTest, SwitchTemperatureFile)
{
    VEXA_SIM_REQUIRE_SWITCH_TEMPERATURE();
    chassis->set_switch_temperature(61500);
    thermal_info_record info = get(4);
    expect_template(info, 4);
    EXPECT_EQ(info.status, STATUS_PRESENT) << "the reading makes it present";
    EXPECT_EQ(info.temperature, 61500);

    // A file that holds nothing cannot be read.
    {
        // The temporary stream truncates the file and closes it at the end of the statement. The
        // file then exists but is empty, which gives ST_INTERNAL, unlike the missing file below,
        // which gives ST_OK with status 0.
        std::ofstream("/var/run/broadcom/temp0", std::ios::trunc);
    }
    get(4, ST_INTERNAL);

    chassis->remove_switch_temperature();
    info = get(4);
    EXPECT_EQ(info.status, 0u) << "absent without the file";
    expect_template(info, 4);
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(ThermalTest, BoardSensorsUnderTheirSysfsDevices)
{
    // The default chassis: 36, 27 and 33 degrees.
    const int defaults[] = {0, 0, 0, 0, 0, 36000, 27000, 33000};
    for (int n : {5, 6, 7}) {
        const thermal_info_record info = get(n);
        expect_template(info, n);
        EXPECT_EQ(info.status, STATUS_PRESENT);
        EXPECT_EQ(info.temperature, defaults[n]);
    }
    const int temperatures[] = {0, 0, 0, 0, 0, 52000, -4000, 60000};
    // All three files are written before the first is read, so a sensor mapped to another's device
    // would return the wrong value. The -4000 checks that the sign survives.
    for (int n : {5, 6, 7})
        chassis->write_sysfs(board_file(n), std::to_string(temperatures[n]) + "\n");
    for (int n : {5, 6, 7})
        EXPECT_EQ(get(n).temperature, temperatures[n]) << n;
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(ThermalTest, BoardSensorFailures)
{
    chassis->remove_sysfs(board_file(5));
    thermal_info_record info = get(5);
    EXPECT_EQ(info.status, 0u) << "a vanished device is an absent sensor";
    expect_template(info, 5);

    // Unlike a missing file, one that exists but cannot be read, or is empty, makes the call
    // itself fail. Text without digits is no error and yields 0.
    chassis->set_sysfs_unreadable(board_file(6));
    get(6, ST_INTERNAL);
    chassis->write_sysfs(board_file(7), "");
    get(7, ST_INTERNAL);
    chassis->write_sysfs(board_file(7), "hot\n");
    EXPECT_EQ(get(7).temperature, 0) << "no digits read as 0";
}

TEST_F(ThermalTest, SensorsOutsideOneToSevenAreRefused)
{
    // Takes in both edges of the range, 0 and 8, and a number with all 24 low bits set.
    for (oid id : {sensor(0), sensor(8), sensor(9), sensor(10), 0x02FFFFFFu}) {
        thermal_info_record info{};
        EXPECT_EQ(vexa_thermali_info_get(id, &info), ST_INVALID) << id;
    }
    // The sensor number is valid here, so the null record alone causes the different status.
    EXPECT_EQ(vexa_thermali_info_get(sensor(1), nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(ThermalTest, TypeByteIsNotLookedAt)
{
    thermal_info_record info{};
    // Type 5 with number 5 is served as thermal sensor 5, and the returned id carries type 2: it
    // is rebuilt from the number, not copied from the argument.
    ASSERT_EQ(vexa_thermali_info_get(0x05000005, &info), ST_OK);
    EXPECT_EQ(info.hdr.id, 0x02000005u);
    EXPECT_STREQ(info.hdr.description, "Switch (External)");
}

TEST_F(ThermalTest, InitTouchesNoHardware)
{
    EXPECT_EQ(vexa_thermali_init(), ST_OK);
    EXPECT_TRUE(bus_log().empty());
}

} // namespace
