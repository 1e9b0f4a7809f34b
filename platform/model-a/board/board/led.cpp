// Model A's exported LED register table: the LED-state fields of the master
// CPLD (x86_64_tarn_m71_q5/cpld_fields.h) and the LED mode of each value.
#include "board/cpld.hpp"
#include "board/led.hpp"

#include <iterator>

extern "C" {

// clang-format off
HUX_C_DEFINITION HUX_API constexpr led_map_entry maps__[] = {
    {},
    // 1 Master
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
    {MASTER_CPLD_REG_FAN_STATUS_2, MASTER_FAN_LED_STATE_MASK,
     {{MASTER_FAN_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_FAN_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_FAN_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW},
      {MASTER_FAN_LED_STATE_BLINKING_YELLOW, LED_MODE_YELLOW_BLINKING}}, 4},
    // 5 Locator
    {MASTER_CPLD_REG_LED_CONTROL, MASTER_LOCATE_LED_STATE_MASK,
     {{MASTER_LOCATE_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_LOCATE_LED_STATE_BLINKING_BLUE, LED_MODE_BLUE_BLINKING},
      {MASTER_LOCATE_LED_STATE_SOLID_BLUE, LED_MODE_BLUE}}, 3},
    // 6 Fan Tray 0
    {MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN0_LED_STATE_MASK,
     {{MASTER_FAN0_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_FAN0_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_FAN0_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW}}, 3},
    // 7 Fan Tray 1
    {MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN1_LED_STATE_MASK,
     {{MASTER_FAN1_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_FAN1_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_FAN1_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW}}, 3},
    // 8 Fan Tray 2
    {MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN2_LED_STATE_MASK,
     {{MASTER_FAN2_LED_STATE_OFF, LED_MODE_OFF},
      {MASTER_FAN2_LED_STATE_SOLID_GREEN, LED_MODE_GREEN},
      {MASTER_FAN2_LED_STATE_SOLID_YELLOW, LED_MODE_YELLOW}}, 3},
};
// clang-format on

} // extern "C"

namespace
{

// The template's capabilities are the modes of the LED's pairs, every field
// value lies inside its mask, and no pair is beyond the count.
constexpr bool maps_match_templates()
{
    for (int n = 1; n <= board::led_count; ++n) {
        const led_map_entry &e = maps__[n];
        uint32_t caps = 0;
        for (uint32_t i = 0; i < e.count; ++i) {
            caps |= LED_MODE_CAP(e.pairs[i].mode);
            if ((e.pairs[i].value & ~e.mask) != 0)
                return false;
        }
        if (e.count > LED_MAP_PAIRS_MAX || caps != board::leds__[n].caps)
            return false;
    }
    return true;
}

static_assert(std::size(maps__) == board::led_count + 1);
static_assert(maps_match_templates());

} // namespace
