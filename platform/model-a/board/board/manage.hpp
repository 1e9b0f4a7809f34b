// What platform management watches and drives on model A.
#pragma once

#include <array>

#include "board_types.hpp"

namespace board
{

// Board sensors 4, 5 and 6 ("Switch (External)", "QSFP Cages", "SFP
// Cages") choose the fan speed.
inline constexpr std::array<int, 3> watched_sensors = {4, 5, 6};

// clang-format off
// Thermal levels (millidegrees; RPM of fans 1..6 and of fans 7 and 8).
inline constexpr std::array<board_types::thermal_level_row, 6> speed_control_table__ = {{
    {0, 25000, 7000, 7200},
    {25001, 40000, 10000, 10800},
    {40001, 55000, 13000, 14400},
    {55001, 75000, 16000, 16200},
    {75001, 80000, 19000, 18000},
    {80001, 4294967295u, 19000, 18000},
}};
// clang-format on

inline constexpr std::array<int, 6> chassis_fans = {1, 2, 3, 4, 5, 6};
inline constexpr std::array<int, 2> psu_fans_managed = {7, 8};
inline constexpr std::array<int, 2> managed_psus = {1, 2};

// Power LED 3, the tray LEDs 6..8 over fans 1+2, 3+4 and 5+6, System Fan
// LED 4 and Health LED 2, set in this order.
inline constexpr board_types::status_led_rule status_leds = {
    3,
    {{{6, {1, 2}}, {7, {3, 4}}, {8, {5, 6}}}},
    4,
    2,
};

} // namespace board
