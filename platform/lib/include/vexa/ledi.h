/*
 * LED interface of a platform driver library, the same in every model: the
 * front-panel LEDs are bit fields in master-CPLD registers, and one table
 * per model translates between field values and LED modes in both
 * directions. Results are the status codes of vexa/status.h.
 */
#ifndef VEXA_LEDI_H
#define VEXA_LEDI_H

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#include "hux/api.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

#define LED_MAP_PAIRS_MAX 8

/* One register field value and the LED mode it shows. */
typedef struct led_map_pair {
    uint32_t value; /* the field's bits in place */
    uint32_t mode;  /* LED_MODE_* */
} led_map_pair;

/* Where one LED lives: the master-CPLD register, the mask of its field and
 * the field values with their modes, searched in order (the first match
 * wins in both directions). */
typedef struct led_map_entry {
    uint32_t reg;
    uint32_t mask;
    led_map_pair pairs[LED_MAP_PAIRS_MAX];
    uint32_t count; /* pairs in use */
} led_map_entry;

static_assert(sizeof(led_map_pair) == 8, "led_map_pair size");
static_assert(offsetof(led_map_entry, mask) == 4, "led_map_entry.mask");
static_assert(offsetof(led_map_entry, pairs) == 8, "led_map_entry.pairs");
static_assert(offsetof(led_map_entry, count) == 72, "led_map_entry.count");
static_assert(sizeof(led_map_entry) == 76, "led_map_entry size");

/* Puts the LEDs into their start-up modes; ST_OK. */
HUX_API int vexa_ledi_init(void);
/* The LED's template row with its current mode; ST_INTERNAL when the
 * register cannot be read or holds a pattern that is no mode. */
HUX_API int vexa_ledi_info_get(oid id, led_info_record *info);
/* Sets the LED's field to the pattern of the mode, leaving the register's
 * other bits as read. ST_INVALID, and no bus traffic, for a mode the LED
 * cannot show. */
HUX_API int vexa_ledi_mode_set(oid id, int mode);

HUX_END_DECLS

#endif
