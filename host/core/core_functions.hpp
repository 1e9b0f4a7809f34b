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

// One call that the loaded library made of the core, as the core answered
// it: the record it filled (for the three getters) or the value asked for
// (the speed or the LED mode of the two setters), and the result.
struct CoreCall {
    enum class Function { thermal_info_get, fan_info_get, psu_info_get, fan_rpm_set, led_mode_set };
    Function function;
    oid id;
    int value;          // fan_rpm_set: the speed; led_mode_set: the mode; else 0
    int result;         // what the core returned to the library
    const void *record; // the getters' record, as returned; null for the setters
};

// Called after every call of the five functions (a tool that explains the
// library's decisions records them); null for none. Not thread-safe: set it
// while no pass runs.
void set_core_observer(std::function<void(const CoreCall &)> observer);

} // namespace vexa::host
