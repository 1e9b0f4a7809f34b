// The fixture of the management tests: the driver library loaded with
// dlopen by the core stand-in (host/core), which serves the five core
// functions through the driver's own interface, on a model-A chassis.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bus_steps.hpp"
#include "core_functions.hpp"
#include "driver.hpp"
#include "hux/log.h"
#include "sim/testing.hpp"
#include "vexa/status.h"
#include "vexa_test/log_capture.hpp"

namespace model_a_test
{

inline const char *const board_files[] = {"/sys/bus/i2c/devices/3-004c/temp1_input",
                                          "/sys/bus/i2c/devices/3-004d/temp1_input",
                                          "/sys/bus/i2c/devices/3-004e/temp1_input"};

inline const char *const fan_targets[] = {
    "/sys/bus/i2c/devices/3-002a/fan1_target", "/sys/bus/i2c/devices/3-002a/fan2_target",
    "/sys/bus/i2c/devices/3-0029/fan3_target", "/sys/bus/i2c/devices/3-0029/fan4_target",
    "/sys/bus/i2c/devices/3-0029/fan1_target", "/sys/bus/i2c/devices/3-0029/fan2_target"};

class ManageTest : public vexa::sim::ModelATest
{
  protected:
    void SetUp() override
    {
        vexa::sim::ModelATest::SetUp();
        driver = std::make_unique<vexa::host::Driver>(VEXA_MODEL_A_LIBRARY);
        ASSERT_TRUE(driver->loaded()) << driver->error();
        vexa::host::set_active_driver(driver.get());
        manage_fans = driver->function<int (*)()>("vexa_sysi_platform_manage_fans");
        manage_leds = driver->function<int (*)()>("vexa_sysi_platform_manage_leds");
        thermal_get =
            driver->function<int (*)(oid, thermal_info_record *)>("vexa_thermali_info_get");
        ASSERT_NE(manage_fans, nullptr);
        ASSERT_NE(manage_leds, nullptr);
        ASSERT_NE(thermal_get, nullptr);
        auto *module_log = static_cast<hux_log *>(driver->symbol("__hux_log_x86_64_tarn_m71_q5__"));
        ASSERT_NE(module_log, nullptr);
        log = std::make_unique<vexa_test::LogCapture>(*module_log);

        // The level kept between passes lives as long as the library: a
        // pass on cool sensors brings it to level 0 whatever ran before.
        set_board_temperatures(20000, 20000, 20000);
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
        vexa::sim::ModelATest::TearDown();
    }

    void set_board_temperatures(int t4, int t5, int t6)
    {
        chassis->write_sysfs(board_files[0], std::to_string(t4) + "\n");
        chassis->write_sysfs(board_files[1], std::to_string(t5) + "\n");
        chassis->write_sysfs(board_files[2], std::to_string(t6) + "\n");
    }

    // The chassis fans' targets (the text before the NUL written after it).
    std::vector<std::string> chassis_targets() const
    {
        std::vector<std::string> out;
        for (const char *path : fan_targets) {
            const std::string t = chassis->read_sysfs(path).value_or("(missing)");
            out.push_back(t.substr(0, t.find('\0')));
        }
        return out;
    }

    // The duty commands of a pass: FAN_COMMAND_1 to supply 1's fan, then 2's.
    static std::vector<std::string> duty_commands(int duty)
    {
        char one[64], two[64];
        std::snprintf(one, sizeof(one), "6 0x59 word-data-write 0x3b = %02x 00 pec", duty);
        std::snprintf(two, sizeof(two), "6 0x58 word-data-write 0x3b = %02x 00 pec", duty);
        return {one, two};
    }

    std::vector<std::string> log_lines() const
    {
        std::vector<std::string> out;
        for (const auto &l : log->lines())
            out.push_back(std::to_string(l.flag) + " " + l.text);
        return out;
    }

    static std::string info(const std::string &text)
    {
        return std::to_string(HUX_LOG_FLAG_INFO) + " [x86_64_tarn_m71_q5] " + text + "\n";
    }
    static std::string warning(const std::string &text)
    {
        return std::to_string(HUX_LOG_FLAG_WARN) + " [x86_64_tarn_m71_q5] " + text + "\n";
    }

    int field(uint8_t reg, uint8_t mask) const { return chassis->master_cpld().get(reg) & mask; }

    std::unique_ptr<vexa::host::Driver> driver;
    std::unique_ptr<vexa_test::LogCapture> log;
    int (*manage_fans)() = nullptr;
    int (*manage_leds)() = nullptr;
    int (*thermal_get)(oid, thermal_info_record *) = nullptr;
};

} // namespace model_a_test
