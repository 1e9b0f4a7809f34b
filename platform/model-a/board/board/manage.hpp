// What platform management watches and drives on model A.
#pragma once

#include <array>

#include "tarn/board_types.hpp"
#include "tarn/fan_control.hpp"

namespace board
{

// Board sensors 4, 5 and 6 ("Switch (External)", "QSFP Cages", "SFP
// Cages") choose the fan speed.
inline constexpr std::array<int, 3> watched_sensors = {4, 5, 6};

// The thermal levels, the fans and supplies and the tray LEDs: as on every
// tarn switch.
using tarn::chassis_fans;
using tarn::managed_psus;
using tarn::psu_fans_managed;
using tarn::speed_control_table__;

using board_types::led_rule;

// The status LEDs, set in this order: Power LED 3 from the supplies, the
// tray LEDs 6..8 from their fans, then System Fan LED 4 and Health LED 2
// from all trays.
inline constexpr std::array<board_types::status_led_row, 6> status_leds = {{
    {.led = 3, .rule = led_rule::power_supplies, .inputs = managed_psus},
    tarn::tray_led(0),
    tarn::tray_led(1),
    tarn::tray_led(2),
    {.led = 4, .rule = led_rule::fans_summary},
    {.led = 2, .rule = led_rule::fans_summary},
}};

} // namespace board
