// The five functions of the platform-management core that a driver library
// calls during platform management. This stand-in serves them the way the
// core does: through the driver's own object interface.
#include "core_functions.hpp"

#include "driver.hpp"

#include "vexa/core.h"
#include "vexa/status.h"

namespace vexa::host
{

CoreOverrides &core_overrides()
{
    // Constructed on first use, so it is ready even for a caller that runs during static
    // initialisation.
    static CoreOverrides overrides;
    return overrides;
}

namespace
{
std::function<void(const CoreCall &)> &observer()
{
    static std::function<void(const CoreCall &)> fn;
    return fn;
}
} // namespace

void set_core_observer(std::function<void(const CoreCall &)> fn)
{
    observer() = std::move(fn);
}

namespace
{
void notify_core_call(const CoreCall &call)
{
    if (observer())
        observer()(call);
}
} // namespace

} // namespace vexa::host

namespace
{

using Function = vexa::host::CoreCall::Function;

// The result argument is the forward() call itself, which C++ finishes before this body starts.
// The observer therefore sees the record after the override or driver has had its chance to fill
// it, and the result passes through unchanged.
template <typename Record> int observed_get(Function f, oid id, Record *record, int result)
{
    vexa::host::notify_core_call({f, id, 0, result, record});
    return result;
}

// The observer gets the value that was asked for even when the call failed; the result tells the
// two cases apart.
int observed_set(Function f, oid id, int value, int result)
{
    vexa::host::notify_core_call({f, id, value, result, nullptr});
    return result;
}

// F is spelled out by the caller and must match the library's real signature, since the looked-up
// address is cast to it unchecked. An override wins even when no driver is active. Without one,
// the symbol is looked up anew on each call, so a change of active driver takes effect at the next
// call; a missing driver or symbol gives ST_UNSUPPORTED.
template <typename F, typename Override, typename... Args>
int forward(const Override &override, const char *name, Args... args)
{
    if (override) {
        return override(args...);
    }
    const vexa::host::Driver *driver = vexa::host::active_driver();
    F fn = driver != nullptr ? driver->function<F>(name) : nullptr;
    if (fn == nullptr) {
        return ST_UNSUPPORTED;
    }
    return fn(args...);
}

const vexa::host::CoreOverrides &overrides()
{
    return vexa::host::core_overrides();
}

} // namespace

extern "C" {

// The name looked up in the driver has an extra "i" ("thermali"). It is a plain string, so a
// misspelling still compiles and shows up only as ST_UNSUPPORTED at run time.
HUX_API int vexa_thermal_info_get(oid id, thermal_info_record *info)
{
    return observed_get(Function::thermal_info_get, id, info,
                        forward<int (*)(oid, thermal_info_record *)>(
                            overrides().thermal_info_get, "vexa_thermali_info_get", id, info));
}

HUX_API int vexa_fan_info_get(oid id, fan_info_record *info)
{
    return observed_get(Function::fan_info_get, id, info,
                        forward<int (*)(oid, fan_info_record *)>(overrides().fan_info_get,
                                                                 "vexa_fani_info_get", id, info));
}

HUX_API int vexa_psu_info_get(oid id, psu_info_record *info)
{
    return observed_get(Function::psu_info_get, id, info,
                        forward<int (*)(oid, psu_info_record *)>(overrides().psu_info_get,
                                                                 "vexa_psui_info_get", id, info));
}

HUX_API int vexa_fan_rpm_set(oid id, int rpm)
{
    return observed_set(
        Function::fan_rpm_set, id, rpm,
        forward<int (*)(oid, int)>(overrides().fan_rpm_set, "vexa_fani_rpm_set", id, rpm));
}

// The mode goes on without a range check, so accepting or rejecting it is left to the override or
// the driver.
HUX_API int vexa_led_mode_set(oid id, int mode)
{
    return observed_set(
        Function::led_mode_set, id, mode,
        forward<int (*)(oid, int)>(overrides().led_mode_set, "vexa_ledi_mode_set", id, mode));
}

} // extern "C"
