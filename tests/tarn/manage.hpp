// The fixture of the management tests of every model's driver library: its
// library loaded with dlopen by the core stand-in (host/core), which serves
// the five core functions through the driver's own interface, on a chassis
// of the model; what each model's management watches and drives, from the
// switch description:
//
//   model A  sensors 4, 5, 6 (hardware-monitoring files "3-004c", "3-004d",
//            "3-004e"); power LED 3, fan LED 4, health LED 2
//   model B  sensors 4 (the switch-ASIC file), 5, 6, 7 (the devices
//            "11-004c", "11-004e", "11-004d" under the long sysfs path);
//            power LED 2, fan LED 3, no health LED; the System LED 1 is
//            never set
//
// and, on both, the tray LEDs 6, 7, 8 over fans 1+2, 3+4, 5+6, the chassis
// fans' targets and the power-supply fans' duties at 0x59 and 0x58 of the
// supply bus.
#pragma once

#include "vexa_test/models.hpp"
#include "vexa_test/leds.hpp"

#include "core_functions.hpp"
#include "driver.hpp"
#include "vexa_test/log_capture.hpp"

#include <memory>
#include <string>
#include <vector>

namespace tarn_test
{

struct ManageFacts {
    std::vector<int> watched;
    int power_led, fan_led, health_led; // 0: none
};

inline ManageFacts manage_facts(Model m)
{
    return per_model(m, ManageFacts{{4, 5, 6}, 3, 4, 2}, ManageFacts{{4, 5, 6, 7}, 2, 3, 0});
}

class ManageTest : public ModelTest
{
  protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        if (GetParam() == Model::b)
            VEXA_SIM_REQUIRE_SWITCH_TEMPERATURE(); // model B watches the switch-ASIC file
        driver = std::make_unique<vexa::host::Driver>(lib().path());
        ASSERT_TRUE(driver->loaded()) << driver->error();
        vexa::host::set_active_driver(driver.get());
        manage_fans = driver->function<int (*)()>("vexa_sysi_platform_manage_fans");
        manage_leds = driver->function<int (*)()>("vexa_sysi_platform_manage_leds");
        thermal_get =
            driver->function<int (*)(oid, thermal_info_record *)>("vexa_thermali_info_get");
        ASSERT_NE(manage_fans, nullptr);
        ASSERT_NE(manage_leds, nullptr);
        ASSERT_NE(thermal_get, nullptr);
        hux_log *log_object = module_log(lib(), model());
        ASSERT_NE(log_object, nullptr);
        log = std::make_unique<vexa_test::LogCapture>(*log_object);

        // The level kept between passes lives as long as the library: a
        // pass on cool sensors brings it to level 0 whatever ran before.
        set_watched({20000, 20000, 20000, 20000});
        ASSERT_EQ(manage_fans(), ST_OK);
        log->clear();
        chassis->clear_transactions();
    }
    void TearDown() override
    {
        vexa::host::core_overrides() = {};
        vexa::host::set_active_driver(nullptr);
        log.reset();
        driver.reset();
        ModelTest::TearDown();
    }

    const ManageFacts &manage() const
    {
        static const ManageFacts a = manage_facts(Model::a), b = manage_facts(Model::b);
        return per_model(GetParam(), a, b);
    }

    // The file a watched board sensor reads (not the switch-ASIC file).
    std::string sensor_file(int sensor) const
    {
        static const std::string b_dir =
            "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/";
        static const std::vector<std::string> a_files = {"/sys/bus/i2c/devices/3-004c/temp1_input",
                                                         "/sys/bus/i2c/devices/3-004d/temp1_input",
                                                         "/sys/bus/i2c/devices/3-004e/temp1_input"};
        static const std::vector<std::string> b_files = {b_dir + "11-004c/temp1_input",
                                                         b_dir + "11-004e/temp1_input",
                                                         b_dir + "11-004d/temp1_input"};
        const int first = per_model(GetParam(), 4, 5);
        return per_model(GetParam(), a_files, b_files)[static_cast<std::size_t>(sensor - first)];
    }
    // Model B watches the switch-ASIC file (sensor 4), model A none.
    bool is_switch_file(int sensor) const { return sensor == per_model(GetParam(), 0, 4); }

    // The watched sensors' temperatures, in watched order (extra values are
    // for the sensors only model B watches).
    void set_watched(const std::vector<int> &temperatures)
    {
        for (std::size_t i = 0; i < manage().watched.size() && i < temperatures.size(); ++i)
            set_sensor(manage().watched[i], temperatures[i]);
    }
    void set_sensor(int sensor, int millidegrees)
    {
        if (is_switch_file(sensor))
            chassis->set_switch_temperature(millidegrees);
        else
            chassis->write_sysfs(sensor_file(sensor), std::to_string(millidegrees) + "\n");
    }
    void remove_sensor(int sensor)
    {
        if (is_switch_file(sensor))
            chassis->remove_switch_temperature();
        else
            chassis->remove_sysfs(sensor_file(sensor));
    }

    std::string fan_target(int n) const
    {
        static const char *const devices[] = {"", "002a", "002a", "0029", "0029", "0029", "0029"};
        static const int attr[] = {0, 1, 2, 3, 4, 1, 2};
        return std::string("/sys/bus/i2c/devices/") + model().i2c_prefix + devices[n] + "/fan" +
               std::to_string(attr[n]) + "_target";
    }
    // The chassis fans' targets (the text before the NUL written after it).
    std::vector<std::string> chassis_targets() const
    {
        std::vector<std::string> out;
        for (int n = 1; n <= 6; ++n) {
            const std::string t = chassis->read_sysfs(fan_target(n)).value_or("(missing)");
            out.push_back(t.substr(0, t.find('\0')));
        }
        return out;
    }
    // The duty commands of a pass: FAN_COMMAND_1 to supply 1's fan, then 2's.
    std::vector<std::string> duty_commands(int duty) const
    {
        const std::string bus = std::to_string(model().psu_bus);
        return {bus + "/59 wrw 3b " + hex2(duty) + " 00 pec",
                bus + "/58 wrw 3b " + hex2(duty) + " 00 pec"};
    }

    std::vector<std::string> log_lines() const
    {
        std::vector<std::string> out;
        for (const auto &l : log->lines())
            out.push_back(std::to_string(l.flag) + " " + l.text);
        return out;
    }
    std::string info(const std::string &text) const
    {
        return std::to_string(HUX_LOG_FLAG_INFO) + " " + tag(model()) + text + "\n";
    }
    std::string warning(const std::string &text) const
    {
        return std::to_string(HUX_LOG_FLAG_WARN) + " " + tag(model()) + text + "\n";
    }

    const LedRow &led_row(int n) const
    {
        return led_rows(GetParam())[static_cast<std::size_t>(n - 1)];
    }
    // The mode an LED's field shows now.
    int led_mode(int n) const
    {
        const LedRow &r = led_row(n);
        const int field = chassis->master_cpld().get(static_cast<uint8_t>(r.reg)) & r.mask;
        for (const Pair &p : r.pairs)
            if (p.value == field)
                return p.mode;
        return -1;
    }

    std::unique_ptr<vexa::host::Driver> driver;
    std::unique_ptr<vexa_test::LogCapture> log;
    int (*manage_fans)() = nullptr;
    int (*manage_leds)() = nullptr;
    int (*thermal_get)(oid, thermal_info_record *) = nullptr;
};

} // namespace tarn_test
