/*
 * Name/value maps: arrays of hux_map_si ended by an entry with a null name
 * (value 0). Names compare exactly (case matters, no prefixes).
 *
 * count 0 walks to the end entry; a positive count covers at least the first
 * count entries and then goes on while entries still have a name.
 */
#ifndef HUX_MAP_H
#define HUX_MAP_H

#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

typedef struct hux_map_si {
    const char *name;
    int32_t value;
} hux_map_si;

/* First entry named name: its value through value (when given), result 1.
 * 0 when there is none or name is null/empty; value is then untouched. */
HUX_API int hux_map_si_s(int *value, const char *name, const hux_map_si *map, unsigned count);
/* First entry with value: its name through name (when given), result 1; else 0. */
HUX_API int hux_map_si_i(const char **name, int value, const hux_map_si *map, unsigned count);

HUX_END_DECLS

#endif
