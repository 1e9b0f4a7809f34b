// The thermal sensors as every tarn switch has them alike: the same three
// thresholds on every sensor that is read, and template rows with only the
// identifier and description for the sensors that are not (the power
// supplies'). Which sensors a model has and where each is read are the
// model's (board/thermal.hpp).
#pragma once

#include <cstdint>

#include "tarn/board_types.hpp"
#include "vexa/records.h"

namespace tarn
{

// Millidegrees Celsius.
inline constexpr board_types::thresholds sensor_thresholds = {45000, 55000, 60000};

// A sensor that is read: all capabilities, the thresholds, and its status
// at the start of a reading.
constexpr thermal_info_record sensor_row(int n, const char *description, uint32_t status)
{
    return board_types::thermal_row(n, description, status, THERMAL_CAPS_ALL, sensor_thresholds);
}

// A sensor whose number is refused.
constexpr thermal_info_record unread_row(int n, const char *description)
{
    return board_types::thermal_row(n, description, 0, 0, {0, 0, 0});
}

} // namespace tarn
