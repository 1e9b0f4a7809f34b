// System interface that needs no EEPROM: platform name and interface
// version, start-up and the top-level object list.
#include "vexa/sysi.h"

#include "board/module.hpp"
#include "board/system.hpp"
#include "cpld_chip.hpp"
#include "object_list.hpp"
#include "vexa/status.h"

HUX_C_DEFINITION HUX_API const int32_t __vexa_platform_version__ = 1;

extern "C" {

HUX_API const char *vexa_sysi_platform_get(void)
{
    return board::platform_name;
}

// The board's start-up writes, in order (on one model the optical-module
// signals, on another none: its modules are taken out of reset by
// vexa_sfpi_init); every write is made and their results are not looked at.
HUX_API int vexa_sysi_init(void)
{
    platform::cpld_write_all(board::sysi_startup_writes);
    return ST_OK;
}

HUX_API int vexa_sysi_oids_get(oid *table, int capacity)
{
    return platform::object_list_get(table, capacity, board::top_level_objects);
}

} // extern "C"
