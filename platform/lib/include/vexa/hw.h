/*
 * Hardware helpers shared by the platform drivers: optical-module presence,
 * EEPROM and reset attributes, the platform version display, thermal sysfs
 * attributes, physical memory through /dev/mem and the sysfs GPIO
 * interface.
 */
#ifndef VEXA_HW_H
#define VEXA_HW_H

#include <stdint.h>

#include "hux/api.h"
#include "hux/pvs.h"
#include "vexa/platform_info.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

#define VEXA_SFP_EEPROM_SIZE 256

/* Direction values of vexa_gpio_export. */
typedef enum vexa_gpio_direction {
    GPIO_DIR_NONE = 0,     /* leave the direction as it is */
    GPIO_DIR_IN = 1,       /* "in" */
    GPIO_DIR_OUT = 2,      /* "out" */
    GPIO_DIR_OUT_LOW = 3,  /* "low": output, driven low */
    GPIO_DIR_OUT_HIGH = 4, /* "high": output, driven high */
} vexa_gpio_direction;

/* 1 when the file holds the present text, 0 for the absent text, else
 * ST_MISSING (not openable) or ST_INTERNAL. */
HUX_API int vexalib_sfp_is_present_file(const char *path, const char *present, const char *absent);
/* Reads exactly VEXA_SFP_EEPROM_SIZE bytes into dst. */
HUX_API int vexalib_sfp_eeprom_read_file(const char *path, uint8_t *dst);
/* Writes the assert text; with a release text, waits delay_ms and writes it. */
HUX_API int vexalib_sfp_reset_file(const char *path, const char *assert_text, int delay_ms,
                                   const char *release_text);

HUX_API void vexa_platform_info_show(const platform_info_record *info, hux_pvs *pvs);
HUX_API void vexa_platform_info_show_json(const platform_info_record *info, hux_pvs *pvs);

/* Reads a temperature attribute (millidegrees) into the record; the path is
 * taken literally. A missing attribute marks the sensor absent. */
HUX_API int vexalib_thermal_read_file(const char *path, thermal_info_record *info);

/* Maps physical memory (shared, read-write) through /dev/mem; null on
 * failure. The address must be page-aligned. Never unmapped. */
HUX_API void *vexa_mmap(uint64_t physical_address, uint32_t size, const char *name);

HUX_API int vexa_gpio_export(int gpio, int direction);
HUX_API int vexa_gpio_set(int gpio, int level);
HUX_API int vexa_gpio_get(int gpio, int *level);

HUX_END_DECLS

#endif
