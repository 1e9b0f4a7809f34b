/*
 * System interface of a platform driver library, the same for every switch
 * model: identity, start-up and the list of chassis objects. Results are the
 * status codes of vexa/status.h.
 */
#ifndef VEXA_SYSI_H
#define VEXA_SYSI_H

#include <stdint.h>

#include "hux/api.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

/* Version of the platform interface the library implements. */
HUX_API extern const int32_t __vexa_platform_version__;

/* The platform name, a constant text the caller does not free. */
HUX_API const char *vexa_sysi_platform_get(void);

/* System initialisation, ST_OK. Model A touches no hardware; model B takes
 * every optical module out of reset and out of low-power mode (CPLD writes
 * whose results are not looked at). */
HUX_API int vexa_sysi_init(void);

/* Fills table with the top-level object identifiers: clears capacity
 * entries, then writes as many identifiers as fit. */
HUX_API int vexa_sysi_oids_get(oid *table, int capacity);

HUX_END_DECLS

#endif
