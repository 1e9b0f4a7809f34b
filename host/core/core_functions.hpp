// The five functions the stand-in core serves to a loaded driver library
// during platform management. Each forwards to the active driver's own
// interface function (vexa_thermal_info_get to vexa_thermali_info_get, and
// so on), unless an override is set: then the core answers with the
// override, as a core that has its own view of an object would (a test uses
// it to have the core report a sensor failure that the hardware cannot).
#pragma once

#include "vexa/records.h"

#include <functional>

namespace vexa::host
{

struct CoreOverrides {
    std::function<int(oid, thermal_info_record *)> thermal_info_get;
    std::function<int(oid, fan_info_record *)> fan_info_get;
    std::function<int(oid, psu_info_record *)> psu_info_get;
    std::function<int(oid, int)> fan_rpm_set;
    std::function<int(oid, int)> led_mode_set;
};

// The overrides in force; all empty at start. Not thread-safe: set them
// while no pass runs.
CoreOverrides &core_overrides();

} // namespace vexa::host
