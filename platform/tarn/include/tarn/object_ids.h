/*
 * Chassis objects that every tarn switch model has in the same order: the
 * eight fans and the two power supplies. One list per kind of object
 * generates both of its enumerations, by number (<kind>_id: 1, 2, ...) and
 * by object identifier (<kind>_oid: type in the top 8 bits, number below),
 * so that their names and order cannot drift apart. Each model's
 * <model>/object_ids.h declares them from these rows, and its own LEDs and
 * thermal sensors with the same row shapes.
 */
#ifndef TARN_OBJECT_IDS_H
#define TARN_OBJECT_IDS_H

#include "vexa/records.h"

/* One object of a list as a row of the _id or the _oid enumeration. */
#define TARN_ID_ROW(X, kind, member, number) X(kind##_ID_##member, #member, number, "None")
#define TARN_OID_ROW(X, kind, member, number)                                                      \
    X(kind##_OID_##member, #member, OID_MAKE(OID_TYPE_##kind, number), "None")

/* clang-format off */
#define TARN_FANS(ROW, X)                                                                        \
    ROW(X, FAN, TRAY0_FAN1, 1)                                                                     \
    ROW(X, FAN, TRAY0_FAN2, 2)                                                                     \
    ROW(X, FAN, TRAY1_FAN1, 3)                                                                     \
    ROW(X, FAN, TRAY1_FAN2, 4)                                                                     \
    ROW(X, FAN, TRAY2_FAN1, 5)                                                                     \
    ROW(X, FAN, TRAY2_FAN2, 6)                                                                     \
    ROW(X, FAN, PSU0, 7)                                                                           \
    ROW(X, FAN, PSU1, 8)

#define TARN_PSUS(ROW, X)                                                                        \
    ROW(X, PSU, PSU0, 1)                                                                           \
    ROW(X, PSU, PSU1, 2)
/* clang-format on */

#define FAN_ID_ENTRIES(X) TARN_FANS(TARN_ID_ROW, X)
#define FAN_OID_ENTRIES(X) TARN_FANS(TARN_OID_ROW, X)
#define PSU_ID_ENTRIES(X) TARN_PSUS(TARN_ID_ROW, X)
#define PSU_OID_ENTRIES(X) TARN_PSUS(TARN_OID_ROW, X)

#endif
