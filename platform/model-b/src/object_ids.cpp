// The object enumerations of model B.
#include "x86_64_tarn_m73_q6/object_ids.h"

extern "C" {

// Each definition takes the same entry list as its declaration in the header, so the exported maps
// and names match the enumerators.
HUX_ENUM_DEFINE(fan_id, FAN_ID_ENTRIES)
HUX_ENUM_DEFINE(fan_oid, FAN_OID_ENTRIES)
HUX_ENUM_DEFINE(led_id, LED_ID_ENTRIES)
HUX_ENUM_DEFINE(led_oid, LED_OID_ENTRIES)
HUX_ENUM_DEFINE(psu_id, PSU_ID_ENTRIES)
HUX_ENUM_DEFINE(psu_oid, PSU_OID_ENTRIES)
HUX_ENUM_DEFINE(thermal_id, THERMAL_ID_ENTRIES)
HUX_ENUM_DEFINE(thermal_oid, THERMAL_OID_ENTRIES)

} // extern "C"
