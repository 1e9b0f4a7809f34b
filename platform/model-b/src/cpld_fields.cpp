// The master-CPLD bit-field enumerations of model B's own fields (the
// fan-tray, fan, locate and stack LED fields are the family's).
#include "x86_64_tarn_m73_q6/cpld_fields.h"

extern "C" {

HUX_ENUM_DEFINE(master_system_led_state, MASTER_SYSTEM_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_power_led_state, MASTER_POWER_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_master_led_state, MASTER_MASTER_LED_STATE_ENTRIES)
HUX_ENUM_DEFINE(master_power_supply_status, MASTER_POWER_SUPPLY_STATUS_ENTRIES)

} // extern "C"
