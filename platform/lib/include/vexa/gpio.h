/*
 * The Linux sysfs GPIO interface (/sys/class/gpio): export with a
 * direction, set and read the level.
 */
#ifndef VEXA_GPIO_H
#define VEXA_GPIO_H

#include "hux/api.h"

HUX_BEGIN_DECLS

/* Direction values of vexa_gpio_export. */
typedef enum vexa_gpio_direction {
    GPIO_DIR_NONE = 0,     /* leave the direction as it is */
    GPIO_DIR_IN = 1,       /* "in" */
    GPIO_DIR_OUT = 2,      /* "out" */
    GPIO_DIR_OUT_LOW = 3,  /* "low": output, driven low */
    GPIO_DIR_OUT_HIGH = 4, /* "high": output, driven high */
} vexa_gpio_direction;

/* Exports the GPIO unless it is exported already, then sets the direction.
 * 0, -1 (export or direction write failed) or ST_BAD_PARAM (direction). */
HUX_API int vexa_gpio_export(int gpio, int direction);
HUX_API int vexa_gpio_set(int gpio, int level);
HUX_API int vexa_gpio_get(int gpio, int *level);

HUX_END_DECLS

#endif
