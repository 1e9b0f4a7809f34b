// Model B's own thermal source: register pairs of the sensor chip at bus
// 10, address 0x4D, read with packet error checking (sensor 1: 0x01 / 0x10,
// sensor 2: 0x23 / 0x24, sensor 3: 0x00 / 0x29; the first holds whole
// degrees, the second only shows that the chip answers), which needs no
// set-up at start. (The switch-ASIC file, the hardware-monitoring devices
// and the refused numbers are a table of cases over every model,
// tests/tarn.)
#include "vexa/status.h"
#include "vexa/thermali.h"

#include "sim/testing.hpp"
#include "vexa_test/bus_lines.hpp"
#include "vexa_test/thermal_record.hpp"

#include <cerrno>
#include <cstring>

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

void expect_template(const thermal_info_record &info, int n)
{
    static const char *const descriptions[] = {
        "", "CPU0", "CPU1", "CPU2", "Switch (Internal)", "Switch (External)", "Ambient", "NIC"};
    vexa_test::expect_thermal_template(info, sensor(n), descriptions[n]);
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

TEST_F(ThermalTest, InitTouchesNoHardware)
{
    EXPECT_EQ(vexa_thermali_init(), ST_OK);
    EXPECT_TRUE(bus_log().empty());
}

} // namespace
