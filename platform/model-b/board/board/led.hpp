// Model B's eight front-panel LEDs: template rows and start-up modes. Where
// each LED lives in the master CPLD is maps__ (x86_64_tarn_m73_q6/leds.h);
// the LED numbers are led_id (x86_64_tarn_m73_q6/object_ids.h).
#pragma once

#include <array>

#include "tarn/board_types.hpp"
#include "vexa/records.h"
#include "x86_64_tarn_m73_q6/leds.h"
#include "x86_64_tarn_m73_q6/object_ids.h"

namespace board
{

inline constexpr int led_count = 8;

// clang-format off
// caps: bit m for every mode m the LED can show.
inline constexpr std::array<led_info_record, led_count + 1> leds__ = {{
    {},
    board_types::led_row(1, "System", 0x0003C000),
    board_types::led_row(2, "Power", 0x0001C001),
    board_types::led_row(3, "Fan", 0x0001C001),
    board_types::led_row(4, "Master", 0x00010001),
    board_types::led_row(5, "Locate", 0x000C0001),
    board_types::led_row(6, "Fan Tray 0", 0x00014001),
    board_types::led_row(7, "Fan Tray 1", 0x00014001),
    board_types::led_row(8, "Fan Tray 2", 0x00014001),
}};

// vexa_ledi_init sets these, in this order; the Locate LED and the fan-tray
// LEDs keep what they show.
inline constexpr std::array<board_types::led_setting, 4> led_start_up = {{
    {1, LED_MODE_GREEN},
    {4, LED_MODE_GREEN},
    {2, LED_MODE_GREEN},
    {3, LED_MODE_GREEN},
}};
// clang-format on

} // namespace board
