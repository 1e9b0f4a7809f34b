// Model B's exported LED register table: the LED-state fields of the master
// CPLD (x86_64_tarn_m73_q6/cpld_fields.h) and the LED mode of each value.
// The fan, locate and fan-tray LEDs are those of every tarn switch
// (tarn/leds.hpp).
#include "board/cpld.hpp"
#include "board/led.hpp"
#include "tarn/leds.hpp"

#include <iterator>

extern "C" {

// clang-format off
HUX_C_DEFINITION HUX_API constexpr led_map_entry maps__[] = {
    {},
    // 1 System
    {MASTER_CPLD_REG_LED_CONTROL_1, MASTER_SYSTEM_LED_STATE_MASK,
     {{MASTER_SYSTEM_LED_STATE_BLINKING_GREEN, LED_MODE_GREEN_BLINKING},
      {MASTER_SYSTEM_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_SYSTEM_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW},
      {MASTER_SYSTEM_LED_STATE_BLINKING_YELLOW, LED_MODE_YELLOW_BLINKING}}, 4},
    // 2 Power
    {MASTER_CPLD_REG_LED_CONTROL_1, MASTER_POWER_LED_STATE_MASK,
     {{MASTER_POWER_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_POWER_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW},
      {MASTER_POWER_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_POWER_LED_STATE_BLINKING_YELLOW, LED_MODE_YELLOW_BLINKING}}, 4},
    // 3 Fan
    tarn::fan_led,
    // 4 Master: lit green while its bit is set
    {MASTER_CPLD_REG_LED_CONTROL_1, MASTER_MASTER_LED_STATE_MASK,
     {{MASTER_MASTER_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_MASTER_LED_STATE_SOLID_GREEN, LED_MODE_GREEN}}, 2},
    // 5 Locate
    tarn::locate_led(MASTER_CPLD_REG_LED_CONTROL_1),
    // 6..8 Fan Tray 0..2
    tarn::fan_tray_leds[0],
    tarn::fan_tray_leds[1],
    tarn::fan_tray_leds[2],
};
// clang-format on

} // extern "C"

static_assert(std::size(maps__) == board::led_count + 1);
static_assert(board_types::led_maps_match(maps__, board::leds__));
