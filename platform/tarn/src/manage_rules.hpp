// The rules of platform management as plain functions: the thermal level
// from the sensors' records, the status LEDs' modes from the records of the
// power supplies and fans. The passes (manage.cpp) gather the records
// through the core and apply these.
#pragma once

#include <cstdint>
#include <span>

#include "tarn/board_types.hpp"

namespace platform::manage
{

// What the core answered for one object: whether the call succeeded, and
// the record's status (and a sensor's temperature).
struct reading {
    bool answered;
    uint32_t status;
    int32_t temperature;
};

enum class sensor_verdict {
    skipped, // the call failed or the sensor is absent: neither hotter nor failed
    failed,  // present with STATUS_FAILED
    counted, // its temperature takes part
};

sensor_verdict classify_sensor(const reading &r);

struct thermal_survey {
    int32_t hottest; // the largest temperature counted, at least 0
    int failed;      // sensors that reported a failure
    int counted;     // sensors that gave a temperature
};

thermal_survey survey_sensors(std::span<const reading> sensors);

// The first level whose range holds the temperature (compared unsigned).
int thermal_level(std::span<const board_types::thermal_level_row> levels, uint32_t temperature);

// The level of a survey: the top level when a sensor failed or when none
// gave a temperature (all absent, unreadable or failed: a hung bus, a
// missing driver is no cool board), else the level of the hottest
// temperature.
int fan_control_level(std::span<const board_types::thermal_level_row> levels,
                      const thermal_survey &survey);

// Power LED: blinking yellow when a supply that answered is absent or
// failed, else green.
int power_led_mode(std::span<const reading> psus);

struct tray_led {
    int mode;     // yellow when a fan failed, else green
    int failures; // fans that did not answer, are absent or failed
};

tray_led tray_led_mode(std::span<const reading> fans);

// The fan LED and the health LED over the failures of all trays: blinking
// yellow when there was any, else green.
int fans_summary_mode(int failures);

} // namespace platform::manage
