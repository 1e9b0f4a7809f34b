// The five functions of the platform-management core that the driver library
// leaves undefined. These tests do not run platform management, so the
// stand-ins only report that nothing serves them. They are exported so that
// the driver library binds to them, as it binds to a core's.
#include "vexa/core.h"
#include "vexa/status.h"

extern "C" {
HUX_API int vexa_thermal_info_get(oid, thermal_info_record *)
{
    return ST_UNSUPPORTED;
}
HUX_API int vexa_fan_info_get(oid, fan_info_record *)
{
    return ST_UNSUPPORTED;
}
HUX_API int vexa_psu_info_get(oid, psu_info_record *)
{
    return ST_UNSUPPORTED;
}
HUX_API int vexa_fan_rpm_set(oid, int)
{
    return ST_UNSUPPORTED;
}
HUX_API int vexa_led_mode_set(oid, int)
{
    return ST_UNSUPPORTED;
}
}
