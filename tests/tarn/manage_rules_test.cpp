// The rules of platform management as plain functions: thermal levels and
// their fan speeds (the levels every tarn model has alike), and the status
// LEDs' modes from the records of the power supplies and fans.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "manage_rules.hpp"
#include "tarn/fan_control.hpp"
#include "vexa/records.h"

namespace
{

using platform::manage::reading;

// Feeds hand-made readings to the decision functions of platform management and checks the fan
// level or LED mode that comes out, with no chassis or loaded driver involved. Temperatures go
// through a survey that yields the hottest value and the failed and counted sensors, and the level
// chosen from it picks a row of the speed table. Supply and fan readings go straight to an LED
// mode, and a tray's result also carries the failure count that the summary LEDs work from. The
// cases share no state, so their order does not matter.
constexpr uint32_t present = STATUS_PRESENT;
constexpr uint32_t failed = STATUS_PRESENT | STATUS_FAILED;

// The arguments stand in a different order than the fields of reading, so that a healthy sensor
// needs only its temperature.
reading sensor(int32_t temperature, uint32_t status = present, bool answered = true)
{
    return {answered, status, temperature};
}

// Supplies and fans are judged by status and answer alone, so the temperature is a plain 0.
reading unit(uint32_t status, bool answered = true)
{
    return {answered, status, 0};
}

struct LevelCase {
    uint32_t temperature;
    int level;
    int chassis_rpm;
    int psu_rpm;
};

TEST(ThermalLevels, EveryTemperatureHasALevelWithItsSpeeds)
{
    // Each limit belongs to the lower level: 25000 is still level 0 and 25001 is level 1. The last
    // row is the largest uint32_t, which a signed comparison would take for -1 and put at level 0.
    const LevelCase cases[] = {
        {0, 0, 7000, 7200},
        {25000, 0, 7000, 7200},
        {25001, 1, 10000, 10800},
        {40000, 1, 10000, 10800},
        {40001, 2, 13000, 14400},
        {55000, 2, 13000, 14400},
        {55001, 3, 16000, 16200},
        {75000, 3, 16000, 16200},
        {75001, 4, 19000, 18000},
        {80000, 4, 19000, 18000},
        {80001, 5, 19000, 18000},
        {2000000000, 5, 19000, 18000},
        {4294967295u, 5, 19000, 18000},
    };
    for (const LevelCase &c : cases) {
        SCOPED_TRACE(c.temperature);
        const int level =
            platform::manage::thermal_level(tarn::speed_control_table__, c.temperature);
        // The level is checked apart from the speeds because levels 4 and 5 run the fans alike, so
        // the speeds could not tell them apart.
        EXPECT_EQ(level, c.level);
        const auto &row = tarn::speed_control_table__[static_cast<std::size_t>(level)];
        EXPECT_EQ(row.chassis_fan_rpm, c.chassis_rpm);
        EXPECT_EQ(row.psu_fan_rpm, c.psu_rpm);
    }
}

struct SurveyCase {
    const char *what;
    std::vector<reading> sensors;
    int32_t hottest;
    int failed;
    int counted; // sensors that gave a temperature
    int level;
};

TEST(ThermalLevels, SurveyOfTheWatchedSensors)
{
    // A failed sensor's temperature is left out of the hottest value: with 30000, a failed 90000
    // and 41000 the hottest is 41000, level 2 by the table, yet the failure forces 5. Negative
    // readings still count as readings, but the hottest value stays at 0. Passed on as unsigned,
    // -1 would become 4294967295 and select the top level.
    const SurveyCase cases[] = {
        {"the hottest counts", {sensor(30000), sensor(52000), sensor(41000)}, 52000, 0, 3, 2},
        {"exactly 25000", {sensor(25000), sensor(1000), sensor(0)}, 25000, 0, 3, 0},
        {"25001", {sensor(25001), sensor(1000), sensor(0)}, 25001, 0, 3, 1},
        {"80001", {sensor(20000), sensor(80001), sensor(0)}, 80001, 0, 3, 5},
        {"a failed sensor forces the top level",
         {sensor(30000), sensor(90000, failed), sensor(41000)},
         41000,
         1,
         2,
         5},
        {"two failed", {sensor(0, failed), sensor(0, failed), sensor(20000)}, 20000, 2, 1, 5},
        {"absent and unanswered sensors neither heat nor fail",
         {sensor(90000, 0), sensor(90000, failed, false), sensor(30000)},
         30000,
         0,
         1,
         1},
        // No temperature at all is no cool board: the top level.
        {"all unreadable",
         {sensor(0, 0, false), sensor(0, 0, false), sensor(0, 0, false)},
         0,
         0,
         0,
         5},
        {"all absent", {sensor(30000, 0), sensor(30000, 0), sensor(30000, 0)}, 0, 0, 0, 5},
        {"all failed", {sensor(0, failed), sensor(0, failed), sensor(0, failed)}, 0, 3, 0, 5},
        {"below zero stays at 0", {sensor(-5000), sensor(-100), sensor(-1)}, 0, 0, 3, 0},
    };
    for (const SurveyCase &c : cases) {
        SCOPED_TRACE(c.what);
        const auto survey = platform::manage::survey_sensors(c.sensors);
        EXPECT_EQ(survey.hottest, c.hottest);
        EXPECT_EQ(survey.failed, c.failed);
        EXPECT_EQ(survey.counted, c.counted);
        // The whole survey is passed, not just the hottest value, because a hottest of 0 can mean
        // a cold board or no reading at all. Only the counts separate level 0 from level 5.
        EXPECT_EQ(platform::manage::fan_control_level(tarn::speed_control_table__, survey),
                  c.level);
    }
}

TEST(StatusLeds, PowerLedShowsAbsentOrFailedSupplies)
{
    struct Case {
        std::vector<reading> psus;
        int mode;
    };
    // One absent or failed supply is enough to blink the LED, whichever position it has in the
    // list.
    const Case cases[] = {
        {{unit(present), unit(present)}, LED_MODE_GREEN},
        {{unit(present), unit(0)}, LED_MODE_YELLOW_BLINKING},
        {{unit(failed), unit(present)}, LED_MODE_YELLOW_BLINKING},
        {{unit(0), unit(failed)}, LED_MODE_YELLOW_BLINKING},
        {{unit(present), unit(0, false)}, LED_MODE_GREEN}, // an unanswered call changes nothing
        {{unit(0, false), unit(0, false)}, LED_MODE_GREEN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::manage::power_led_mode(c.psus), c.mode);
}

TEST(StatusLeds, TrayLedCountsItsFansThatAreNotWorking)
{
    struct Case {
        std::vector<reading> fans;
        int mode;
        int failures;
    };
    // The type bits in the second row show that a status need not equal STATUS_PRESENT for a fan
    // to be working. An unanswered fan counts as a failure even with a present status, unlike an
    // unanswered supply above.
    const Case cases[] = {
        {{unit(present), unit(present)}, LED_MODE_GREEN, 0},
        {{unit(present | FAN_STATUS_TYPE_1), unit(present | FAN_STATUS_TYPE_2)}, LED_MODE_GREEN, 0},
        {{unit(0), unit(present)}, LED_MODE_YELLOW, 1},
        {{unit(present), unit(failed)}, LED_MODE_YELLOW, 1},
        {{unit(present, false), unit(present)}, LED_MODE_YELLOW, 1}, // unanswered counts
        {{unit(0), unit(0)}, LED_MODE_YELLOW, 2},
    };
    for (const Case &c : cases) {
        const auto tray = platform::manage::tray_led_mode(c.fans);
        EXPECT_EQ(tray.mode, c.mode);
        // The number matters as well as the mode: one and two failed fans both give yellow, and
        // only the count tells them apart.
        EXPECT_EQ(tray.failures, c.failures);
    }
}

TEST(StatusLeds, FanAndHealthLedsSummariseAllTrays)
{
    // The argument is a number of failed fans. The cases take none, the smallest failure and all
    // six fans of three trays, so any failure blinks the LED however many there are.
    EXPECT_EQ(platform::manage::fans_summary_mode(0), LED_MODE_GREEN);
    EXPECT_EQ(platform::manage::fans_summary_mode(1), LED_MODE_YELLOW_BLINKING);
    EXPECT_EQ(platform::manage::fans_summary_mode(6), LED_MODE_YELLOW_BLINKING);
}

} // namespace
