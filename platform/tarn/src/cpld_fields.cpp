// The master-CPLD bit-field enumerations every tarn model has alike (their
// entries are tarn/cpld_fields.h's; the model's own fields are defined in
// its own sources).
#include "board/cpld.hpp"

extern "C" {

HUX_ENUM_DEFINE(master_locate_led_state, MASTER_LOCATE_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_fan0_led_state, MASTER_FAN0_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_fan1_led_state, MASTER_FAN1_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_fan2_led_state, MASTER_FAN2_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_fan_status_1, MASTER_FAN_STATUS_1_ENTRIES)
HUX_ENUM_DEFINE(master_fan_led_state, MASTER_FAN_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_fan_status_2, MASTER_FAN_STATUS_2_ENTRIES)
HUX_ENUM_DEFINE(master_stack_led_state, MASTER_STACK_LED_STATE_ENTRIES)

} // extern "C"
