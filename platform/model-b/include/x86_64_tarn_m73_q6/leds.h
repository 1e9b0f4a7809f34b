/*
 * LED register table of the model-B library: for LEDs 1..8 (entry 0
 * empty) the master-CPLD register, field mask and field values with their
 * LED modes (vexa/ledi.h).
 */
#ifndef X86_64_TARN_M73_Q6_LEDS_H
#define X86_64_TARN_M73_Q6_LEDS_H

#include "hux/api.h"
#include "vexa/ledi.h"

HUX_BEGIN_DECLS

HUX_API extern const led_map_entry maps__[];

HUX_END_DECLS

#endif
