// The master-CPLD bit-field enumerations of model A's own fields (the
// fan-tray, fan, locate and stack LED fields are the family's).
#include "x86_64_tarn_m71_q5/cpld_fields.h"

extern "C" {

HUX_ENUM_DEFINE(master_master_led_state, MASTER_MASTER_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_health_led_state, MASTER_HEALTH_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_power_led_state, MASTER_POWER_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_power_supply_status, MASTER_POWER_SUPPLY_STATUS_ENTRIES)

} // extern "C"
