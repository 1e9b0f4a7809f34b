/*
 * The chassis objects of model B by number (<kind>_id: 1, 2, ...) and by
 * object identifier (<kind>_oid: type in the top 8 bits, number below),
 * each an enumeration with its exported family (<enum>_map, _desc_map,
 * _name, _value, _desc, _valid). The fans and power supplies are those
 * every tarn model has (tarn/object_ids.h); the LEDs and thermal sensors are
 * model B's own.
 */
#ifndef X86_64_TARN_M73_Q6_OBJECT_IDS_H
#define X86_64_TARN_M73_Q6_OBJECT_IDS_H

#include "hux/enum.h"
#include "tarn/object_ids.h"

HUX_BEGIN_DECLS

/* clang-format off */
#define X86_64_TARN_M73_Q6_LEDS(ROW, X)                                                          \
    ROW(X, LED, SYSTEM, 1)                                                                         \
    ROW(X, LED, POWER, 2)                                                                          \
    ROW(X, LED, FAN, 3)                                                                            \
    ROW(X, LED, MASTER, 4)                                                                         \
    ROW(X, LED, LOCATE, 5)                                                                         \
    ROW(X, LED, FAN0, 6)                                                                           \
    ROW(X, LED, FAN1, 7)                                                                           \
    ROW(X, LED, FAN2, 8)

/* Sensors 8 and 9 (the power supplies') have no temperature source of
 * their own and are not in the top-level object list. */
#define X86_64_TARN_M73_Q6_THERMALS(ROW, X)                                                      \
    ROW(X, THERMAL, CPU0, 1)                                                                       \
    ROW(X, THERMAL, CPU1, 2)                                                                       \
    ROW(X, THERMAL, CPU2, 3)                                                                       \
    ROW(X, THERMAL, SWITCH_INT, 4)                                                                 \
    ROW(X, THERMAL, SWITCH_EXT, 5)                                                                 \
    ROW(X, THERMAL, AMBIENT, 6)                                                                    \
    ROW(X, THERMAL, NIC, 7)                                                                        \
    ROW(X, THERMAL, PSU0, 8)                                                                       \
    ROW(X, THERMAL, PSU1, 9)
/* clang-format on */

#define LED_ID_ENTRIES(X) X86_64_TARN_M73_Q6_LEDS(TARN_ID_ROW, X)
#define LED_OID_ENTRIES(X) X86_64_TARN_M73_Q6_LEDS(TARN_OID_ROW, X)
#define THERMAL_ID_ENTRIES(X) X86_64_TARN_M73_Q6_THERMALS(TARN_ID_ROW, X)
#define THERMAL_OID_ENTRIES(X) X86_64_TARN_M73_Q6_THERMALS(TARN_OID_ROW, X)

HUX_ENUM_DECLARE(fan_id, FAN_ID_ENTRIES);
HUX_ENUM_DECLARE(fan_oid, FAN_OID_ENTRIES);
HUX_ENUM_DECLARE(led_id, LED_ID_ENTRIES);
HUX_ENUM_DECLARE(led_oid, LED_OID_ENTRIES);
HUX_ENUM_DECLARE(psu_id, PSU_ID_ENTRIES);
HUX_ENUM_DECLARE(psu_oid, PSU_OID_ENTRIES);
HUX_ENUM_DECLARE(thermal_id, THERMAL_ID_ENTRIES);
HUX_ENUM_DECLARE(thermal_oid, THERMAL_OID_ENTRIES);

HUX_END_DECLS

#endif
