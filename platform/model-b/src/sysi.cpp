// System interface of model B that is not the system EEPROM: platform name,
// the start-up of the optical-module signals and the top-level object list.
#include "x86_64_tarn_m73_q6/module.h"

#include "board/system.hpp"
#include "object_list.hpp"
#include "vexa/status.h"
#include "vexa/sysi.h"

extern "C" {

HUX_API const char *vexa_sysi_platform_get(void)
{
    return X86_64_TARN_M73_Q6_PLATFORM_NAME;
}

HUX_API int vexa_sysi_init(void)
{
    // Every write is made; their results are not looked at.
    for (const board::cpld_setting &w : board::startup_writes)
        (void)w.write(w.reg, w.value);
    return ST_OK;
}

HUX_API int vexa_sysi_oids_get(oid *table, int capacity)
{
    return platform::object_list_get(table, capacity, board::top_level_objects);
}

} // extern "C"
