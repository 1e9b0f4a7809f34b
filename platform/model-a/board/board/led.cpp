// Model A's exported LED register table: the LED-state fields of the master
// CPLD (x86_64_tarn_m71_q5/cpld_fields.h) and the LED mode of each value.
// The fan, locator and fan-tray LEDs are those of every tarn switch
// (tarn/leds.hpp).
#include "board/cpld.hpp"
#include "board/led.hpp"
#include "tarn/leds.hpp"

#include <iterator>

extern "C" {

// clang-format off
HUX_C_DEFINITION HUX_API constexpr led_map_entry maps__[] = {
    {},
    // 1 Master: lit green while its bit is clear
    {MASTER_CPLD_REG_LED_CONTROL, MASTER_MASTER_LED_STATE_MASK,
     {{MASTER_MASTER_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_MASTER_LED_STATE_OFF, LED_MODE_OFF}}, 2},
    // 2 Health
    {MASTER_CPLD_REG_LED_CONTROL, MASTER_HEALTH_LED_STATE_MASK,
     {{MASTER_HEALTH_LED_STATE_BLINKING_GREEN, LED_MODE_GREEN_BLINKING},
      {MASTER_HEALTH_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_HEALTH_LED_STATE_SOLID_AMBER, LED_MODE_YELLOW},
      {MASTER_HEALTH_LED_STATE_BLINKING_AMBER, LED_MODE_YELLOW_BLINKING}}, 4},
    // 3 Power
    {MASTER_CPLD_REG_LED_CONTROL, MASTER_POWER_LED_STATE_MASK,
     {{MASTER_POWER_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_POWER_LED_STATE_SOLID_AMBER, LED_MODE_YELLOW},
      {MASTER_POWER_LED_STATE_BLINKING_AMBER, LED_MODE_YELLOW_BLINKING},
      {MASTER_POWER_LED_STATE_SOLID_GREEN, LED_MODE_GREEN}}, 4},
    // 4 System Fan
    tarn::fan_led,
    // 5 Locator
    tarn::locate_led(MASTER_CPLD_REG_LED_CONTROL),
    // 6..8 Fan Tray 0..2
    tarn::fan_tray_leds[0],
    tarn::fan_tray_leds[1],
    tarn::fan_tray_leds[2],
};
// clang-format on

} // extern "C"

static_assert(std::size(maps__) == board::led_count + 1);
static_assert(board_types::led_maps_match(maps__, board::leds__));
