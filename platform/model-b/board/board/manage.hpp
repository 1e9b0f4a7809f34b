// What platform management watches and drives on model B.
#pragma once

#include <array>

#include "tarn/board_types.hpp"
#include "tarn/fan_control.hpp"

namespace board
{

// Sensors 4 to 7 ("Switch (Internal)", "Switch (External)", "Ambient",
// "NIC") choose the fan speed.
inline constexpr std::array<int, 4> watched_sensors = {4, 5, 6, 7};

// The thermal levels, the fans and supplies and the tray LEDs: as on every
// tarn switch.
using tarn::chassis_fans;
using tarn::managed_psus;
using tarn::psu_fans_managed;
using tarn::speed_control_table__;

using board_types::led_rule;

// The status LEDs, set in this order: Power LED 2 from the supplies, the
// tray LEDs 6..8 from their fans, then Fan LED 3 from all trays. Model B
// has no health LED, and the System LED is not managed.
inline constexpr std::array<board_types::status_led_row, 5> status_leds = {{
    {.led = 2, .rule = led_rule::power_supplies, .inputs = managed_psus},
    tarn::tray_led(0),
    tarn::tray_led(1),
    tarn::tray_led(2),
    {.led = 3, .rule = led_rule::fans_summary},
}};

} // namespace board
