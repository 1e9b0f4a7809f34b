// Platform management as every tarn switch has it alike: the thermal levels
// with the speeds of the chassis and power-supply fans, the fans and supplies
// it reads and drives, and which tray LED shows which fans. Which sensors it
// watches and which LEDs show the power supplies and the fans as a whole
// are the model's (board/manage.hpp).
#pragma once

#include <array>
#include <cstddef>

#include "tarn/board_types.hpp"
#include "tarn/trays.hpp"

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

// The LED of tray 0..2 (LEDs 6..8) over the tray's two fans (1+2, 3+4, 5+6).
constexpr board_types::status_led_row tray_led(std::size_t tray)
{
    return {.led = 6 + static_cast<int>(tray),
            .rule = board_types::led_rule::fan_tray,
            .inputs = tray_fans[tray]};
}

} // namespace tarn
