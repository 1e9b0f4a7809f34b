// The platform-management core provides these to a driver library that it
// loads; the tests load the library without a core, so they stand in here.
// Nothing in the support library calls them.
#include "vexa/core.h"
#include "vexa/status.h"

extern "C" {
int vexa_thermal_info_get(oid, thermal_info_record *)
{
    return ST_UNSUPPORTED;
}
int vexa_fan_info_get(oid, fan_info_record *)
{
    return ST_UNSUPPORTED;
}
int vexa_psu_info_get(oid, psu_info_record *)
{
    return ST_UNSUPPORTED;
}
int vexa_fan_rpm_set(oid, int)
{
    return ST_UNSUPPORTED;
}
int vexa_led_mode_set(oid, int)
{
    return ST_UNSUPPORTED;
}
}
