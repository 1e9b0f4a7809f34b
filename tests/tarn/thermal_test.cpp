// Thermal sensors of every model from the sources the models have alike, one
// table of cases over every model: the file the switch-ASIC software writes
// ("/var/run/broadcom/temp0": a missing file is an absent sensor, status 0,
// a good reading sets STATUS_PRESENT), the hardware-monitoring attributes
// (millidegrees; a vanished one clears STATUS_PRESENT), the refused sensor
// numbers and the type byte that is not looked at. The template rows carry
// the thresholds 45000, 55000 and 60000 and all four capabilities. Each
// model's own sources (the CPU's core files and TMP75 of model A, the
// sensor chip's register pairs of model B) are tested in its own folder.
#include "vexa_test/models.hpp"

#include "vexa/status.h"
#include "vexa_test/thermal_record.hpp"

#include <cstring>

namespace tarn_test
{
namespace
{

struct ThermalFacts {
    std::vector<const char *> descriptions; // sensors 1.. that are read
    int switch_sensor;
    std::vector<std::pair<int, std::string>> board_sensors; // number, attribute
    std::vector<int> defaults;                              // the chassis's readings of them
    std::vector<oid> refused;
    oid other_type; // a sensor's identifier with another type byte
};

const ThermalFacts &thermal_facts(Model m)
{
    static const ThermalFacts a = {
        {"CPU Core", "CPU (External)", "Switch (Internal)", "Switch (External)", "QSFP Cages",
         "SFP Cages"},
        3,
        {{4, "/sys/bus/i2c/devices/3-004c/temp1_input"},
         {5, "/sys/bus/i2c/devices/3-004d/temp1_input"},
         {6, "/sys/bus/i2c/devices/3-004e/temp1_input"}},
        {},
        {thermal_oid(0), thermal_oid(7), thermal_oid(8), thermal_oid(9), 0x02FFFFFFu},
        0x03000006,
    };
    static const std::string b_dir =
        "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/";
    static const ThermalFacts b = {
        {"CPU0", "CPU1", "CPU2", "Switch (Internal)", "Switch (External)", "Ambient", "NIC"},
        4,
        {{5, b_dir + "11-004c/temp1_input"},
         {6, b_dir + "11-004e/temp1_input"},
         {7, b_dir + "11-004d/temp1_input"}},
        {36000, 27000, 33000},
        {thermal_oid(0), thermal_oid(8), thermal_oid(9), thermal_oid(10), 0x02FFFFFFu},
        0x05000005,
    };
    return per_model(m, a, b);
}

class ThermalTest : public ModelTest
{
  protected:
    const ThermalFacts &thermal() const { return thermal_facts(GetParam()); }
    thermal_info_record get(oid id, int expected = ST_OK) const
    {
        thermal_info_record info;
        std::memset(&info, 0xA5, sizeof(info));
        auto info_get = lib().fn<int (*)(oid, thermal_info_record *)>("vexa_thermali_info_get");
        EXPECT_EQ(info_get(id, &info), expected) << std::hex << id;
        return info;
    }
    thermal_info_record get(int n, int expected = ST_OK) const
    {
        return get(thermal_oid(n), expected);
    }
    void expect_template(const thermal_info_record &info, int n) const
    {
        vexa_test::expect_thermal_template(info, thermal_oid(n),
                                           thermal().descriptions[static_cast<size_t>(n - 1)]);
    }
};

TEST_P(ThermalTest, SwitchTemperatureFile)
{
    VEXA_SIM_REQUIRE_SWITCH_TEMPERATURE();
    const int n = thermal().switch_sensor;
    chassis->set_switch_temperature(61500);
    thermal_info_record info = get(n);
    expect_template(info, n);
    EXPECT_EQ(info.status, STATUS_PRESENT) << "the reading makes it present";
    EXPECT_EQ(info.temperature, 61500);

    // A file that holds nothing cannot be read.
    chassis->write_switch_temperature("");
    get(n, ST_INTERNAL);

    chassis->remove_switch_temperature();
    info = get(n);
    EXPECT_EQ(info.status, 0u) << "absent without the file";
    expect_template(info, n);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(ThermalTest, BoardSensorsFromTheirAttributes)
{
    for (std::size_t i = 0; i < thermal().defaults.size(); ++i) {
        const auto &[n, path] = thermal().board_sensors[i];
        const thermal_info_record info = get(n);
        expect_template(info, n);
        EXPECT_EQ(info.status, STATUS_PRESENT);
        EXPECT_EQ(info.temperature, thermal().defaults[i]) << path;
    }
    const int temperatures[] = {52000, -4000, 29000};
    for (std::size_t i = 0; i < thermal().board_sensors.size(); ++i)
        chassis->write_sysfs(thermal().board_sensors[i].second,
                             std::to_string(temperatures[i]) + "\n");
    for (std::size_t i = 0; i < thermal().board_sensors.size(); ++i) {
        const int n = thermal().board_sensors[i].first;
        const thermal_info_record info = get(n);
        expect_template(info, n);
        EXPECT_EQ(info.status, STATUS_PRESENT);
        EXPECT_EQ(info.temperature, temperatures[i]);
    }
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(ThermalTest, BoardSensorFailures)
{
    for (const auto &[n, path] : thermal().board_sensors) {
        SCOPED_TRACE(path);
        chassis->write_sysfs(path, "hot\n");
        EXPECT_EQ(get(n).status, STATUS_PRESENT | STATUS_FAILED) << "no digits: a failed reading";
        chassis->write_sysfs(path, "");
        get(n, ST_INTERNAL);
        chassis->set_sysfs_unreadable(path);
        get(n, ST_INTERNAL);
        chassis->remove_sysfs(path);
        const thermal_info_record info = get(n);
        EXPECT_EQ(info.status, 0u) << "a vanished device is an absent sensor";
        expect_template(info, n);
    }
    EXPECT_TRUE(bus_log().empty());
}

// A file of a board sensor or the switch-ASIC software that holds no
// number is a failed reading: present, STATUS_FAILED, no temperature, the
// template's thresholds, ST_OK; a text that starts with a number is that
// number, as a decimal integer is read.
TEST_P(ThermalTest, TextWithoutANumberIsAFailedReading)
{
    struct Case {
        const char *text;
        bool failed;
        int temperature;
    };
    const Case cases[] = {
        {"abc\n", true, 0},           {"NaN\n", true, 0},   {"\n", true, 0},
        {"   \n", true, 0},           {"-\n", true, 0},     {"+x1\n", true, 0},
        {"42000abc\n", false, 42000}, {" -7\n", false, -7}, {"0\n", false, 0},
    };
    std::vector<std::pair<int, std::string>> files = thermal().board_sensors;
    if (vexa::sim::Chassis::switch_temperature_available())
        files.emplace_back(thermal().switch_sensor, vexa::sim::Chassis::switch_temperature_path);
    for (const auto &[n, path] : files)
        for (const Case &c : cases) {
            SCOPED_TRACE(path + ": '" + c.text + "'");
            if (n == thermal().switch_sensor)
                chassis->write_switch_temperature(c.text);
            else
                chassis->write_sysfs(path, c.text);
            const thermal_info_record info = get(n);
            expect_template(info, n);
            EXPECT_EQ(info.status, STATUS_PRESENT | (c.failed ? STATUS_FAILED : 0u));
            EXPECT_EQ(info.temperature, c.temperature);
        }
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(ThermalTest, SensorsOutsideTheReadOnesAreRefused)
{
    auto info_get = lib().fn<int (*)(oid, thermal_info_record *)>("vexa_thermali_info_get");
    for (oid id : thermal().refused) {
        thermal_info_record info{};
        EXPECT_EQ(info_get(id, &info), ST_INVALID) << std::hex << id;
    }
    EXPECT_EQ(info_get(thermal_oid(1), nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(ThermalTest, TypeByteIsNotLookedAt)
{
    const int n = static_cast<int>(thermal().other_type & 0xFFFFFF);
    const thermal_info_record info = get(thermal().other_type);
    EXPECT_EQ(info.hdr.id, thermal_oid(n));
    EXPECT_EQ(text(info.hdr.description), thermal().descriptions[static_cast<size_t>(n - 1)]);
}

INSTANTIATE_TEST_SUITE_P(Models, ThermalTest, ::testing::ValuesIn(models()), model_label);

} // namespace
} // namespace tarn_test
