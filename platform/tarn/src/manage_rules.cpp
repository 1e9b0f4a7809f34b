// The rules of platform management.
#include "manage_rules.hpp"

#include "vexa/records.h"

namespace platform::manage
{

sensor_verdict classify_sensor(const reading &r)
{
    // Presence is tested before failure, so an absent sensor whose record also carries
    // STATUS_FAILED is skipped and cannot force the top level.
    if (!r.answered || (r.status & STATUS_PRESENT) == 0)
        return sensor_verdict::skipped;
    if ((r.status & STATUS_FAILED) != 0)
        return sensor_verdict::failed;
    return sensor_verdict::counted;
}

thermal_survey survey_sensors(std::span<const reading> sensors)
{
    // Starting the maximum at 0 keeps it non-negative: a lone counted reading of -5000 gives
    // hottest 0 and counted 1.
    thermal_survey s{0, 0, 0};
    for (const reading &r : sensors) {
        switch (classify_sensor(r)) {
        case sensor_verdict::skipped:
            break;
        case sensor_verdict::failed:
            ++s.failed;
            break;
        case sensor_verdict::counted:
            ++s.counted;
            if (r.temperature > s.hottest)
                s.hottest = r.temperature;
            break;
        }
    }
    return s;
}

int thermal_level(std::span<const board_types::thermal_level_row> levels, uint32_t temperature)
{
    // Both bounds are inclusive, so a temperature on a bound shared by two rows takes the lower
    // index.
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (temperature >= levels[i].from_mdeg && temperature <= levels[i].to_mdeg)
            return static_cast<int>(i);
    // The ranges cover every value; a table with a gap gets the top level.
    return static_cast<int>(levels.size()) - 1;
}

int fan_control_level(std::span<const board_types::thermal_level_row> levels,
                      const thermal_survey &survey)
{
    if (survey.failed > 0 || survey.counted == 0)
        return static_cast<int>(levels.size()) - 1;
    // The cast cannot wrap for a survey from survey_sensors(), whose hottest is never below 0.
    return thermal_level(levels, static_cast<uint32_t>(survey.hottest));
}

int power_led_mode(std::span<const reading> psus)
{
    int mode = LED_MODE_GREEN;
    // A supply that did not answer leaves the mode alone, whereas tray_led_mode() counts a silent
    // fan as a failure. An empty span stays green.
    for (const reading &r : psus)
        if (r.answered && ((r.status & STATUS_PRESENT) == 0 || (r.status & STATUS_FAILED) != 0))
            mode = LED_MODE_YELLOW_BLINKING;
    return mode;
}

tray_led tray_led_mode(std::span<const reading> fans)
{
    tray_led t{LED_MODE_GREEN, 0};
    for (const reading &r : fans) {
        // One fan adds at most one failure, whatever the reasons: a silent fan and a failed one
        // among three give 2 and yellow.
        if (!r.answered || (r.status & STATUS_PRESENT) == 0 || (r.status & STATUS_FAILED) != 0) {
            ++t.failures;
            t.mode = LED_MODE_YELLOW;
        }
    }
    return t;
}

int fans_summary_mode(int failures)
{
    return failures != 0 ? LED_MODE_YELLOW_BLINKING : LED_MODE_GREEN;
}

} // namespace platform::manage
