/*
 * Version texts of a platform, filled by the platform driver and shown by
 * vexa_platform_info_show(_json) of "vexa/hw.h". Either text may be null.
 */
#ifndef VEXA_PLATFORM_INFO_H
#define VEXA_PLATFORM_INFO_H

typedef struct platform_info_record {
    char *cpld_versions;  /* shown as "CPLD Versions" */
    char *other_versions; /* shown as "Other Versions" */
} platform_info_record;

#endif
