// System interface of model A that needs no hardware: platform name,
// initialisation and the top-level object list.
#include "x86_64_tarn_m71_q5/module.h"

#include "object_list.hpp"
#include "vexa/status.h"
#include "vexa/sysi.h"

#include <array>

namespace
{

// Chassis objects in the order the core lists them. The power-supply fans
// (fans 7 and 8) are children of their power supplies; thermal sensors 7 and
// 8 and the optical ports are reached otherwise.
// clang-format off
constexpr std::array<oid, 22> top_level_objects = {
    // positions 1 to 6: thermal sensors 1 to 6
    OID_MAKE(OID_TYPE_THERMAL, 1), OID_MAKE(OID_TYPE_THERMAL, 2), OID_MAKE(OID_TYPE_THERMAL, 3),
    OID_MAKE(OID_TYPE_THERMAL, 4), OID_MAKE(OID_TYPE_THERMAL, 5), OID_MAKE(OID_TYPE_THERMAL, 6),
    // positions 7 to 12: chassis fans 1 to 6
    OID_MAKE(OID_TYPE_FAN, 1), OID_MAKE(OID_TYPE_FAN, 2), OID_MAKE(OID_TYPE_FAN, 3),
    OID_MAKE(OID_TYPE_FAN, 4), OID_MAKE(OID_TYPE_FAN, 5), OID_MAKE(OID_TYPE_FAN, 6),
    // positions 13 and 14: power supplies 1 and 2
    OID_MAKE(OID_TYPE_PSU, 1), OID_MAKE(OID_TYPE_PSU, 2),
    // positions 15 to 22: LEDs 1 to 8
    OID_MAKE(OID_TYPE_LED, 1), OID_MAKE(OID_TYPE_LED, 2), OID_MAKE(OID_TYPE_LED, 3),
    OID_MAKE(OID_TYPE_LED, 4), OID_MAKE(OID_TYPE_LED, 5), OID_MAKE(OID_TYPE_LED, 6),
    OID_MAKE(OID_TYPE_LED, 7), OID_MAKE(OID_TYPE_LED, 8),
};
// clang-format on

} // namespace

extern "C" {

HUX_API const char *vexa_sysi_platform_get(void)
{
    return X86_64_TARN_M71_Q5_PLATFORM_NAME;
}

HUX_API int vexa_sysi_init(void)
{
    return ST_OK;
}

HUX_API int vexa_sysi_oids_get(oid *table, int capacity)
{
    return platform::object_list_get(table, capacity, top_level_objects);
}

} // extern "C"
