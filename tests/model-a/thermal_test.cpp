// Model A's own thermal sources: the coretemp files (sensor 1) and the
// TMP75 at bus 2, address 0x4D (sensor 2), with its set-up at start. (The
// switch-ASIC file, the hardware-monitoring attributes and the refused
// numbers are a table of cases over every model, tests/tarn.)
#include <cerrno>

#include "support.hpp"
#include "vexa_test/thermal_record.hpp"
#include "vexa/status.h"
#include "vexa/thermali.h"

using namespace model_a_test;

namespace
{

// The object type 0x02 sits in the top byte and the sensor number in the rest: sensor(6) is
// 0x02000006. There is no range check, which lets the tests build numbers that the interface
// refuses.
constexpr oid sensor(int n)
{
    return 0x02000000u | static_cast<oid>(n);
}

class ThermalTest : public ChassisTest
{
  protected:
    // The record starts out filled with 0xA5, so a field that the call forgets to set shows up as
    // a wrong value instead of a plausible zero. A status mismatch is reported without ending the
    // test, and the record is returned either way; callers that expect an error ignore it.
    thermal_info_record get(int n, int expected = ST_OK)
    {
        thermal_info_record info;
        std::memset(&info, 0xA5, sizeof(info));
        EXPECT_EQ(vexa_thermali_info_get(sensor(n), &info), expected);
        return info;
    }
    vexa::sim::Tmp75Sensor &chip() const
    {
        return chassis->device<vexa::sim::Tmp75Sensor>(2, 0x4D);
    }
};

void expect_template(const thermal_info_record &info, int n)
{
    static const char *const descriptions[] = {
        "",           "CPU Core", "CPU (External)", "Switch (Internal)", "Switch (External)",
        "QSFP Cages", "SFP Cages"};
    vexa_test::expect_thermal_template(info, sensor(n), descriptions[n]);
}

TEST_F(ThermalTest, CpuCoreIsTheHotterCore)
{
    chassis->write_sysfs("/sys/devices/platform/coretemp.0/temp2_input", "41000\n");
    chassis->write_sysfs("/sys/devices/platform/coretemp.0/temp3_input", "43000\n");
    thermal_info_record info = get(1);
    expect_template(info, 1);
    EXPECT_EQ(info.status, STATUS_PRESENT);
    EXPECT_EQ(info.temperature, 43000);
    chassis->write_sysfs("/sys/devices/platform/coretemp.0/temp2_input", "-3000\n");
    chassis->write_sysfs("/sys/devices/platform/coretemp.0/temp3_input", "-7000\n");
    EXPECT_EQ(get(1).temperature, 0) << "the largest value, at least 0";
    EXPECT_TRUE(chassis->transactions().empty());

    // A core file that holds no number makes the reading failed, whatever
    // the other holds.
    for (const char *text : {"NaN\n", "abc\n", "\n"}) {
        SCOPED_TRACE(text);
        chassis->write_sysfs("/sys/devices/platform/coretemp.0/temp2_input", "41000\n");
        chassis->write_sysfs("/sys/devices/platform/coretemp.0/temp3_input", text);
        info = get(1);
        expect_template(info, 1);
        EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED);
        EXPECT_EQ(info.temperature, 0);
    }
    EXPECT_TRUE(chassis->transactions().empty());

    chassis->remove_sysfs("/sys/devices/platform/coretemp.0/temp3_input");
    get(1, ST_MISSING);
}

// A bus word read takes the first byte as the low one, so the driver has to swap the bytes before
// it scales. 0x1980 then holds 0x198, or 408 sixteenths, in its upper twelve bits, and 408 * 1000
// / 16 is 25500. Fractions are cut: 2047 sixteenths are 127937.5 and give 127937, one sixteenth is
// 62.5 and gives 62. The sign has to survive the shift: 0xE700 is -400 sixteenths, hence -25000.
TEST_F(ThermalTest, SensorChipWordIsHighByteFirst)
{
    chip().set_config(0x60); // twelve bits
    struct Case {
        uint16_t raw; // the temperature register; on the wire high byte first
        int millidegrees;
    };
    const Case cases[] = {
        {0x1980, 25500},                    // word as read 0x8019: 25.5 degrees
        {0x2A00, 42000},  {0x7FF0, 127937}, // 2047 sixteenths
        {0x0010, 62},                       // one sixteenth
        {0xFF00, -1000},                    // two's complement below zero
        {0xE700, -25000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        chip().set_raw(c.raw);
        // Cleared for each case, so that the list below shows a single word read per query.
        chassis->clear_transactions();
        const thermal_info_record info = get(2);
        expect_template(info, 2);
        EXPECT_EQ(info.status, STATUS_PRESENT);
        EXPECT_EQ(info.temperature, c.millidegrees);
        EXPECT_EQ(bus_steps(), std::vector<std::string>{"2 0x4d word-data-read 0x00"});
    }
}

// A silent chip and a missing bus give different statuses. The first fault is still set when the
// bus is removed, and the missing bus decides the result.
TEST_F(ThermalTest, SensorChipFailureIsTheWordReadsStatus)
{
    chassis->set_not_answering(2, 0x4D);
    get(2, ST_FAILED);
    chassis->remove_bus(2);
    get(2, ST_MISSING);
}

// Init reads the configuration register and writes 0x60 if it finds something else. The second
// call depends on the state left by the first, so the order of the blocks matters.
TEST_F(ThermalTest, InitSetsTwelveBitResolutionOnce)
{
    // Starts from a value other than 0x60, since the write would otherwise be left out.
    chip().set_config(0x00);
    EXPECT_EQ(vexa_thermali_init(), ST_OK);
    EXPECT_EQ(chip().config(), 0x60);
    EXPECT_EQ(bus_steps(), (std::vector<std::string>{"2 0x4d byte-data-read 0x01",
                                                     "2 0x4d byte-data-write 0x01 = 60"}));
    chassis->clear_transactions();
    EXPECT_EQ(vexa_thermali_init(), ST_OK);
    EXPECT_EQ(bus_steps(), std::vector<std::string>{"2 0x4d byte-data-read 0x01"})
        << "already 0x60: no write";

    // A failed read is not 0x60 either; the write's status is not looked at.
    chassis->set_not_answering(2, 0x4D);
    chassis->clear_transactions();
    EXPECT_EQ(vexa_thermali_init(), ST_OK);
    EXPECT_EQ(bus_steps(), (std::vector<std::string>{"2 0x4d byte-data-read 0x01 failed",
                                                     "2 0x4d byte-data-write 0x01 = 60 failed"}));
}

// Joins init and reading with a temperature set in degrees rather than as a raw word. 25.5 degrees
// are exactly 408 sixteenths, so the value comes back without rounding.
TEST_F(ThermalTest, AfterInitTheChipReadsInSixteenths)
{
    chip().set_temperature(25500);
    EXPECT_EQ(vexa_thermali_init(), ST_OK);
    EXPECT_EQ(get(2).temperature, 25500);
}

} // namespace
