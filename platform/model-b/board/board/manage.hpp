// What platform management watches and drives on model B.
#pragma once

#include <array>

#include "board_types.hpp"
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

// Power LED 2, the tray LEDs 6..8 over fans 1+2, 3+4 and 5+6 and the Fan
// LED 3, set in this order. Model B has no health LED, and the System LED
// is not managed.
inline constexpr board_types::status_led_rule status_leds = {
    2,
    tarn::tray_leds,
    3,
    0,
};

} // namespace board
