// Platform management passes. They reach the hardware only through the
// platform-management core's five functions (which the library leaves
// unresolved and binds against the core that loads it), as a core would
// see it, and apply the rules of manage_rules.cpp with the board's tables.
#include "vexa/manage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <span>

#include "board/manage.hpp"
#include "log.hpp"
#include "manage_rules.hpp"
#include "vexa/core.h"
#include "vexa/status.h"

namespace
{

using platform::manage::reading;

// The level chosen in the current pass and the one of the previous pass
// (only to tell a change); both 0 when the library is loaded and never
// reset. Passes may overlap: each value is read and written whole.
std::atomic<int> next_level{0};
std::atomic<int> last_level{0};

reading sensor_reading(int sensor)
{
    thermal_info_record r{};
    const bool answered = vexa_thermal_info_get(OID_MAKE(OID_TYPE_THERMAL, sensor), &r) >= 0;
    return {answered, r.status, r.temperature};
}

reading fan_reading(int fan)
{
    fan_info_record r{};
    const bool answered = vexa_fan_info_get(OID_MAKE(OID_TYPE_FAN, fan), &r) >= 0;
    return {answered, r.status, 0};
}

reading psu_reading(int psu)
{
    psu_info_record r{};
    const bool answered = vexa_psu_info_get(OID_MAKE(OID_TYPE_PSU, psu), &r) >= 0;
    return {answered, r.status, 0};
}

// The hottest temperature and the failed sensors of the watched sensors;
// each failed sensor is reported, and a pass in which none of them gave a
// temperature too.
platform::manage::thermal_survey thermal_status_get__()
{
    std::array<reading, board::watched_sensors.size()> readings{};
    for (std::size_t i = 0; i < readings.size(); ++i) {
        readings[i] = sensor_reading(board::watched_sensors[i]);
        if (classify_sensor(readings[i]) == platform::manage::sensor_verdict::failed)
            PLATFORM_WARN("Thermal sensor %d has failed.", board::watched_sensors[i]);
    }
    const platform::manage::thermal_survey survey = platform::manage::survey_sensors(readings);
    if (survey.counted == 0)
        PLATFORM_WARN("No thermal sensor could be read: fans at the top level.");
    return survey;
}

// The most objects a status LED row reads.
constexpr std::size_t max_led_inputs()
{
    std::size_t most = 0;
    for (const board_types::status_led_row &row : board::status_leds)
        most = std::max(most, row.inputs.size());
    return most;
}

using led_readings = std::array<reading, max_led_inputs()>;

// The power LED's mode from the supplies of the row.
int power_led_status(const board_types::status_led_row &row)
{
    led_readings readings{};
    for (std::size_t i = 0; i < row.inputs.size(); ++i)
        readings[i] = psu_reading(row.inputs[i]);
    return platform::manage::power_led_mode(std::span(readings).first(row.inputs.size()));
}

// A tray LED's mode from the tray's fans, and the tray's failures.
platform::manage::tray_led fan_tray_status__(const board_types::status_led_row &row)
{
    led_readings readings{};
    for (std::size_t i = 0; i < row.inputs.size(); ++i)
        readings[i] = fan_reading(row.inputs[i]);
    return platform::manage::tray_led_mode(std::span(readings).first(row.inputs.size()));
}

// The mode of a status LED by its rule; a tray row adds its failures to
// those the summaries after it show.
int status_led_mode(const board_types::status_led_row &row, int &tray_failures)
{
    switch (row.rule) {
    case board_types::led_rule::power_supplies:
        return power_led_status(row);
    case board_types::led_rule::fan_tray: {
        const platform::manage::tray_led tray = fan_tray_status__(row);
        tray_failures += tray.failures;
        return tray.mode;
    }
    case board_types::led_rule::fans_summary:
        return platform::manage::fans_summary_mode(tray_failures);
    }
    return LED_MODE_OFF;
}

} // namespace

extern "C" {

HUX_API int vexa_sysi_platform_manage_fans(void)
{
    const platform::manage::thermal_survey survey = thermal_status_get__();
    const int level = platform::manage::fan_control_level(board::speed_control_table__, survey);
    next_level.store(level, std::memory_order_relaxed);
    // A level forced by a failed sensor, or by no reading at all, is not
    // announced: the warnings have said why.
    if (survey.failed == 0 && survey.counted > 0 &&
        level != last_level.load(std::memory_order_relaxed))
        PLATFORM_INFO("Moving to thermal level %d (max=%d)", level, survey.hottest);

    const board_types::thermal_level_row &speeds =
        board::speed_control_table__[static_cast<std::size_t>(level)];
    for (int fan : board::chassis_fans)
        vexa_fan_rpm_set(OID_MAKE(OID_TYPE_FAN, fan), speeds.chassis_fan_rpm);
    for (int fan : board::psu_fans_managed)
        vexa_fan_rpm_set(OID_MAKE(OID_TYPE_FAN, fan), speeds.psu_fan_rpm);

    last_level.store(next_level.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return ST_OK;
}

// Every status LED of the board, in the order of its rows. Power-supply
// faults do not change the summaries of the fans.
HUX_API int vexa_sysi_platform_manage_leds(void)
{
    int tray_failures = 0;
    for (const board_types::status_led_row &row : board::status_leds)
        vexa_led_mode_set(OID_MAKE(OID_TYPE_LED, row.led), status_led_mode(row, tray_failures));
    return ST_OK;
}

} // extern "C"
