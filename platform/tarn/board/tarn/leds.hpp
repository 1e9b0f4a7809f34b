// LED register fields every tarn switch has alike, as entries of a model's
// LED register table (maps__): the fan LED in FAN_STATUS_2, the three
// fan-tray LEDs in FAN_STATUS_1 and the locate LED in the LED control
// register (register 7, whose name is the model's). The field values are
// those of the shared bit-field enumerations (tarn/cpld_fields.h).
#pragma once

#include <array>

#include "board/cpld.hpp"
#include "vexa/ledi.h"
#include "vexa/records.h"

namespace tarn
{

// clang-format off
inline constexpr led_map_entry fan_led = {
    MASTER_CPLD_REG_FAN_STATUS_2, MASTER_FAN_LED_STATE_MASK,
    {{MASTER_FAN_LED_STATE_OFF, LED_MODE_OFF},
     {MASTER_FAN_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
     {MASTER_FAN_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW},
     {MASTER_FAN_LED_STATE_BLINKING_YELLOW, LED_MODE_YELLOW_BLINKING}}, 4};

constexpr led_map_entry locate_led(uint32_t led_control_reg)
{
    return {led_control_reg, MASTER_LOCATE_LED_STATE_MASK,
            {{MASTER_LOCATE_LED_STATE_OFF, LED_MODE_OFF},
             {MASTER_LOCATE_LED_STATE_BLINKING_BLUE, LED_MODE_BLUE_BLINKING},
             {MASTER_LOCATE_LED_STATE_SOLID_BLUE, LED_MODE_BLUE}}, 3};
}

// Trays 0..2.
inline constexpr std::array<led_map_entry, 3> fan_tray_leds = {{
    {MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN0_LED_STATE_MASK,
     {{MASTER_FAN0_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_FAN0_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_FAN0_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW}}, 3},
    {MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN1_LED_STATE_MASK,
     {{MASTER_FAN1_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_FAN1_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_FAN1_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW}}, 3},
    {MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN2_LED_STATE_MASK,
     {{MASTER_FAN2_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_FAN2_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_FAN2_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW}}, 3},
}};
// clang-format on

} // namespace tarn
