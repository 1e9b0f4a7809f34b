/*
 * Version texts of a platform: filled by the platform driver, shown by the
 * support library as indented text or JSON. Either text may be null.
 */
#ifndef VEXA_PLATFORM_INFO_H
#define VEXA_PLATFORM_INFO_H

#include "hux/api.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

typedef struct platform_info_record {
    char *cpld_versions;  /* shown as "CPLD Versions" */
    char *other_versions; /* shown as "Other Versions" */
} platform_info_record;

/* Driver: sets cpld_versions to a new text "%d.%d.%d", the revisions (low
 * four bits) of the system, master and slave CPLD, with "?" in the place of
 * one that cannot be read;
 * other_versions is left as the caller set it. ST_OK. */
HUX_API int vexa_sysi_platform_info_get(platform_info_record *info);
/* Driver: releases cpld_versions (and clears it); other_versions is not
 * touched. */
HUX_API void vexa_sysi_platform_info_free(platform_info_record *info);

/* Support library: "CPLD Versions: %s" and "Other Versions: %s", each only when set. */
HUX_API void vexa_platform_info_show(const platform_info_record *info, hux_pvs *pvs);
/* A JSON object with both keys; a null text shows as null. */
HUX_API void vexa_platform_info_show_json(const platform_info_record *info, hux_pvs *pvs);

HUX_END_DECLS

#endif
