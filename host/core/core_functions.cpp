// The five functions of the platform-management core that a driver library
// calls during platform management. This stand-in serves them the way the
// core does: through the driver's own object interface.
#include "driver.hpp"

#include "vexa/core.h"
#include "vexa/status.h"

namespace
{

template <typename F, typename... Args> int forward(const char *name, Args... args)
{
    const vexa::host::Driver *driver = vexa::host::active_driver();
    F fn = driver != nullptr ? driver->function<F>(name) : nullptr;
    if (fn == nullptr) {
        return ST_UNSUPPORTED;
    }
    return fn(args...);
}

} // namespace

extern "C" {

HUX_API int vexa_thermal_info_get(oid id, thermal_info_record *info)
{
    return forward<int (*)(oid, thermal_info_record *)>("vexa_thermali_info_get", id, info);
}

HUX_API int vexa_fan_info_get(oid id, fan_info_record *info)
{
    return forward<int (*)(oid, fan_info_record *)>("vexa_fani_info_get", id, info);
}

HUX_API int vexa_psu_info_get(oid id, psu_info_record *info)
{
    return forward<int (*)(oid, psu_info_record *)>("vexa_psui_info_get", id, info);
}

HUX_API int vexa_fan_rpm_set(oid id, int rpm)
{
    return forward<int (*)(oid, int)>("vexa_fani_rpm_set", id, rpm);
}

HUX_API int vexa_led_mode_set(oid id, int mode)
{
    return forward<int (*)(oid, int)>("vexa_ledi_mode_set", id, mode);
}

} // extern "C"
