// What platform management watches and drives on model A.
#pragma once

#include <array>

#include "board_types.hpp"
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

// Power LED 3, the tray LEDs 6..8 over fans 1+2, 3+4 and 5+6, System Fan
// LED 4 and Health LED 2, set in this order.
inline constexpr board_types::status_led_rule status_leds = {
    3,
    tarn::tray_leds,
    4,
    2,
};

} // namespace board
