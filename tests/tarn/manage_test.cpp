// Platform management passes of both driver libraries, run as a
// platform-management core runs them: the library loaded with dlopen by the
// core stand-in (host/core), which serves the five core functions through
// the driver's own interface, on the model's chassis. One table of cases
// run against each library, with each model's watched sensors and status
// LEDs; the thermal levels are the same on both (0: up to 25000, 1: 40000,
// 2: 55000, 3: 75000, 4: 80000, 5: above, with chassis fans at 7000, 10000,
// 13000, 16000, 19000, 19000 RPM and power-supply fans at 7200, 10800,
// 14400, 16200, 18000, 18000 RPM, that is duties of 40, 60, 80, 90, 100 and
// 100 %).
#include "manage.hpp"

#include <array>

namespace tarn_test
{
namespace
{

using vexa::sim::UnitState;

TEST_P(ManageTest, FanSpeedsFollowTheHottestWatchedSensor)
{
    set_watched({30000, 52000, 41000, 20000});
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "13000"));
    // 14400 RPM is 80 % on the power-supply fans; the rest of the pass is
    // sysfs only.
    EXPECT_EQ(bus_log(), duty_commands(80));
    EXPECT_EQ(chassis->psu_pmbus(1).fan_command(), 80);
    EXPECT_EQ(chassis->psu_pmbus(2).fan_command(), 80);
    EXPECT_EQ(log_lines(), std::vector<std::string>{info("Moving to thermal level 2 (max=52000)")});
}

TEST_P(ManageTest, EveryWatchedSensorTakesPart)
{
    // Each watched sensor in turn at 60000 with the others cooler: level 3,
    // chassis fans at 16000 RPM, power-supply fans at 16200 RPM (90 %).
    for (int sensor : manage().watched) {
        SCOPED_TRACE(sensor);
        set_watched({20000, 20000, 20000, 20000});
        ASSERT_EQ(manage_fans(), ST_OK);
        log->clear();
        chassis->clear_transactions();
        set_sensor(sensor, 60000);
        EXPECT_EQ(manage_fans(), ST_OK);
        EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "16000"));
        EXPECT_EQ(bus_log(), duty_commands(90));
        EXPECT_EQ(log_lines(),
                  std::vector<std::string>{info("Moving to thermal level 3 (max=60000)")});
    }
}

TEST_P(ManageTest, OneLevelMessageForTwoPassesAtTheSameLevel)
{
    set_watched({60000, 20000, 56000, 20000});
    EXPECT_EQ(manage_fans(), ST_OK);
    for (int n = 1; n <= 6; ++n)
        chassis->write_sysfs(fan_target(n), "1\n"); // the fans are set again in the next pass
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "16000"));
    EXPECT_EQ(bus_log(), duty_commands(90) + duty_commands(90));
    EXPECT_EQ(log_lines(), std::vector<std::string>{info("Moving to thermal level 3 (max=60000)")});

    // No hysteresis: the next cooler pass moves down at once.
    set_watched({30000, 20000, 20000, 20000});
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "10000"));
    EXPECT_EQ(log_lines().back(), info("Moving to thermal level 1 (max=30000)"));
}

TEST_P(ManageTest, FailedSensorForcesTheTopLevelWithItsWarning)
{
    // The core reports sensor 5 failed; its temperature is cool.
    vexa::host::core_overrides().thermal_info_get = [this](oid id, thermal_info_record *r) {
        const int rv = thermal_get(id, r);
        if (id == 0x02000005)
            r->status |= STATUS_FAILED;
        return rv;
    };
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "19000"));
    EXPECT_EQ(bus_log(), duty_commands(100));
    EXPECT_EQ(log_lines(), std::vector<std::string>{warning("Thermal sensor 5 has failed.")})
        << "no level message for a forced level";

    // Healthy again: the level of the previous pass was 5, so level 0 is news.
    vexa::host::core_overrides() = {};
    log->clear();
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "7000"));
    EXPECT_EQ(log_lines(), std::vector<std::string>{info("Moving to thermal level 0 (max=20000)")});
}

TEST_P(ManageTest, EveryFailedSensorIsReported)
{
    vexa::host::core_overrides().thermal_info_get = [this](oid id, thermal_info_record *r) {
        const int rv = thermal_get(id, r);
        r->status |= STATUS_FAILED;
        return rv;
    };
    EXPECT_EQ(manage_fans(), ST_OK);
    std::vector<std::string> expected;
    for (int sensor : manage().watched)
        expected.push_back(warning("Thermal sensor " + std::to_string(sensor) + " has failed."));
    // None gave a temperature either.
    expected.push_back(warning("No thermal sensor could be read: fans at the top level."));
    EXPECT_EQ(log_lines(), expected);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "19000"));
}

// Fan control fails safe: a pass in which no watched sensor gave a
// temperature (absent, unreadable, failed, a file without a number: a hung
// bus, a missing driver) runs the fans at the top level and says that no
// sensor could be read; with one sensor that reads, the level is that
// sensor's. A file without a number is a failed sensor, with its warning.
TEST_P(ManageTest, FanControlFailsSafeWithoutReadings)
{
    enum class Spoil { none, absent, unreadable, empty_line, letters, nan };
    struct Case {
        const char *what;
        std::vector<Spoil> sensors; // the watched sensors in order; the rest read 30000
        bool no_reading;            // the "no sensor" warning and the top level
    };
    const Case cases[] = {
        {"all absent", {Spoil::absent, Spoil::absent, Spoil::absent, Spoil::absent}, true},
        {"all unreadable",
         {Spoil::unreadable, Spoil::unreadable, Spoil::unreadable, Spoil::unreadable},
         true},
        {"a file without a number and the others missing",
         {Spoil::letters, Spoil::absent, Spoil::absent, Spoil::absent},
         true},
        {"two unusable, one reads",
         {Spoil::absent, Spoil::unreadable, Spoil::none, Spoil::absent},
         false},
        {"one unusable", {Spoil::none, Spoil::absent, Spoil::none, Spoil::none}, false},
        {"letters", {Spoil::none, Spoil::letters, Spoil::none, Spoil::none}, false},
        {"NaN", {Spoil::nan, Spoil::none, Spoil::none, Spoil::none}, false},
        {"an empty line", {Spoil::none, Spoil::none, Spoil::empty_line, Spoil::none}, false},
    };
    const std::vector<int> &watched = manage().watched;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_watched({30000, 30000, 30000, 30000});
        ASSERT_EQ(manage_fans(), ST_OK); // level 1 before
        log->clear();
        chassis->clear_transactions();
        std::vector<std::string> expected;
        bool failed = false;
        for (std::size_t i = 0; i < watched.size(); ++i) {
            const int sensor = watched[i];
            const std::string text = c.sensors[i] == Spoil::letters      ? "abc\n"
                                     : c.sensors[i] == Spoil::nan        ? "NaN\n"
                                     : c.sensors[i] == Spoil::empty_line ? "\n"
                                                                         : "";
            if (c.sensors[i] == Spoil::absent)
                remove_sensor(sensor);
            else if (c.sensors[i] == Spoil::unreadable && is_switch_file(sensor))
                chassis->set_switch_temperature_unreadable();
            else if (c.sensors[i] == Spoil::unreadable)
                chassis->set_sysfs_unreadable(sensor_file(sensor));
            else if (!text.empty() && is_switch_file(sensor))
                chassis->write_switch_temperature(text);
            else if (!text.empty())
                chassis->write_sysfs(sensor_file(sensor), text);
            if (!text.empty()) {
                expected.push_back(
                    warning("Thermal sensor " + std::to_string(sensor) + " has failed."));
                failed = true;
            }
        }
        if (c.no_reading)
            expected.push_back(warning("No thermal sensor could be read: fans at the top level."));
        EXPECT_EQ(manage_fans(), ST_OK);
        const bool top = c.no_reading || failed;
        EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, top ? "19000" : "10000"));
        EXPECT_EQ(bus_log(), duty_commands(top ? 100 : 60));
        EXPECT_EQ(log_lines(), expected);
        // The files as they were, for the next case.
        for (int sensor : watched)
            remove_sensor(sensor);
    }
}

TEST_P(ManageTest, TopLevelAboveEightyDegrees)
{
    set_watched({20000, 80001, 20000, 20000});
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "19000"));
    EXPECT_EQ(bus_log(), duty_commands(100));
    EXPECT_EQ(log_lines(), std::vector<std::string>{info("Moving to thermal level 5 (max=80001)")});
}

// ---- status LEDs

TEST_P(ManageTest, LedPassOnAHealthyChassis)
{
    // Every managed LED shows something else before the pass; the other
    // bits of the registers are kept.
    auto &master = chassis->master_cpld();
    master.set(0x07, 0x7F);
    master.set(0x08, 0x2A); // tray LEDs yellow, trays present
    master.set(0x09, 0x18); // fan LED blinking yellow, tray 2 present
    int regs[16] = {};
    regs[0x07] = 0x7F;
    regs[0x08] = 0x2A;
    regs[0x09] = 0x18;
    const std::string cpld = std::to_string(model().cpld_bus) + "/32 ";
    auto set_led = [&](int n, int mode) {
        const LedRow &r = led_row(n);
        const std::string reg = hex2(r.reg);
        regs[r.reg] = (regs[r.reg] & ~r.mask) | value_of(r, mode);
        return std::vector<std::string>{cpld + "rd " + reg,
                                        cpld + "wr " + reg + " " + hex2(regs[r.reg])};
    };
    EXPECT_EQ(manage_leds(), ST_OK);

    // Both supplies (status register, FRU), the power LED green; per tray
    // the presence of its two fans, then its LED green; the fan LED green;
    // on model A the health LED green.
    std::vector<std::string> expected =
        std::vector<std::string>{cpld + "rd 03"} + eeprom_reads(model(), model().psu_bus, 0x51) +
        std::vector<std::string>{cpld + "rd 03"} + eeprom_reads(model(), model().psu_bus, 0x50);
    expected = expected + set_led(manage().power_led, LED_MODE_GREEN);
    for (int led : {6, 7, 8}) {
        const std::string presence = led == 8 ? "rd 09" : "rd 08";
        expected = expected + std::vector<std::string>{cpld + presence, cpld + presence} +
                   set_led(led, LED_MODE_GREEN);
    }
    expected = expected + set_led(manage().fan_led, LED_MODE_GREEN);
    if (manage().health_led != 0)
        expected = expected + set_led(manage().health_led, LED_MODE_GREEN);
    EXPECT_EQ(bus_log(), expected);
    EXPECT_EQ(master.get(0x07), regs[0x07]);
    if (GetParam() == Model::b) {
        EXPECT_EQ(master.get(0x07) & 0x60, 0x60) << "the System LED is not managed";
    } else {
        EXPECT_EQ(master.get(0x07) & 0x01, 0x01) << "the master LED is not managed";
    }
}

TEST_P(ManageTest, AbsentOrFailedSupplyBlinksOnlyThePowerLed)
{
    chassis->master_cpld().set(0x07, GetParam() == Model::b ? 0x45 : 0x62);
    const int system_led = chassis->master_cpld().get(0x07) & 0x60;
    for (UnitState state : {UnitState::removed, UnitState::failed}) {
        chassis->set_psu(2, state);
        EXPECT_EQ(manage_leds(), ST_OK);
        EXPECT_EQ(led_mode(manage().power_led), LED_MODE_YELLOW_BLINKING);
        EXPECT_EQ(led_mode(manage().fan_led), LED_MODE_GREEN);
        for (int led : {6, 7, 8})
            EXPECT_EQ(led_mode(led), LED_MODE_GREEN) << led;
        if (manage().health_led != 0) {
            EXPECT_EQ(led_mode(manage().health_led), LED_MODE_GREEN)
                << "supply faults do not change the health LED";
        }
        if (GetParam() == Model::b) {
            EXPECT_EQ(chassis->master_cpld().get(0x07) & 0x60, system_led) << "LED 1 untouched";
        }
    }
}

TEST_P(ManageTest, RemovedTrayTurnsItsLedYellowAndBlinksTheFanLed)
{
    chassis->set_fan_tray(1, UnitState::removed); // fans 3 and 4
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(led_mode(6), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(7), LED_MODE_YELLOW);
    EXPECT_EQ(led_mode(8), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(manage().fan_led), LED_MODE_YELLOW_BLINKING);
    if (manage().health_led != 0) {
        EXPECT_EQ(led_mode(manage().health_led), LED_MODE_YELLOW_BLINKING);
    }
    EXPECT_EQ(led_mode(manage().power_led), LED_MODE_GREEN);
}

TEST_P(ManageTest, StoppedFanCountsAsAFailure)
{
    // One fan of tray 1 stopped.
    chassis->set_fan_rpm(4, 0);
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(led_mode(7), LED_MODE_YELLOW);
    EXPECT_EQ(led_mode(6), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(8), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(manage().fan_led), LED_MODE_YELLOW_BLINKING);
    if (manage().health_led != 0) {
        EXPECT_EQ(led_mode(manage().health_led), LED_MODE_YELLOW_BLINKING);
    }
}

TEST_P(ManageTest, ObjectsTheCoreCannotReport)
{
    // A supply the core cannot report leaves the power LED as if it were
    // healthy; a fan it cannot report is a failure of its tray.
    vexa::host::core_overrides().psu_info_get = [](oid, psu_info_record *) -> int {
        return ST_INTERNAL;
    };
    vexa::host::core_overrides().fan_info_get = [this](oid id, fan_info_record *r) -> int {
        if (id == 0x03000005)
            return ST_INTERNAL;
        return driver->function<int (*)(oid, fan_info_record *)>("vexa_fani_info_get")(id, r);
    };
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(led_mode(manage().power_led), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(6), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(7), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(8), LED_MODE_YELLOW);
    EXPECT_EQ(led_mode(manage().fan_led), LED_MODE_YELLOW_BLINKING);
}

TEST_P(ManageTest, PassesAbsorbEveryFailure)
{
    chassis->set_not_answering(model().cpld_bus, 0x32);
    chassis->set_not_answering(model().psu_bus, 0x58);
    chassis->set_not_answering(model().psu_bus, 0x59);
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(manage_fans(), ST_OK);
    chassis->remove_bus(model().cpld_bus);
    EXPECT_EQ(manage_leds(), ST_OK);
}

INSTANTIATE_TEST_SUITE_P(Models, ManageTest, ::testing::ValuesIn(models()), model_label);

} // namespace
} // namespace tarn_test
