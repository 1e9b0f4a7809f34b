// Platform management as every tarn switch has it alike: the thermal levels
// with the speeds of the chassis and power-supply fans, the fans and supplies
// it reads and drives, and which tray LED shows which fans. Which sensors it
// watches and which LEDs show the power supplies and the fans as a whole
// are the model's (board/manage.hpp).
#pragma once

#include <array>

#include "board_types.hpp"

namespace tarn
{

// clang-format off
// Thermal levels (millidegrees, compared unsigned, both bounds inclusive;
// RPM of fans 1..6 and of fans 7 and 8).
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

// The tray LEDs 6..8 over fans 1+2, 3+4 and 5+6.
inline constexpr std::array<board_types::tray_led_row, 3> tray_leds = {{
    {6, {1, 2}},
    {7, {3, 4}},
    {8, {5, 6}},
}};

} // namespace tarn
