// The object enumerations: the fans and power supplies every tarn model has
// (tarn/object_ids.h), the model's LEDs and thermal sensors
// (<model>/object_ids.h, which the board's LED and thermal headers include).
#include "board/led.hpp"
#include "board/thermal.hpp"

extern "C" {

HUX_ENUM_DEFINE(fan_id, FAN_ID_ENTRIES)
HUX_ENUM_DEFINE(fan_oid, FAN_OID_ENTRIES)
HUX_ENUM_DEFINE(led_id, LED_ID_ENTRIES)
HUX_ENUM_DEFINE(led_oid, LED_OID_ENTRIES)
HUX_ENUM_DEFINE(psu_id, PSU_ID_ENTRIES)
HUX_ENUM_DEFINE(psu_oid, PSU_OID_ENTRIES)
HUX_ENUM_DEFINE(thermal_id, THERMAL_ID_ENTRIES)
HUX_ENUM_DEFINE(thermal_oid, THERMAL_OID_ENTRIES)

} // extern "C"
