/*
 * Fan interface of a platform driver library, the same in every model:
 * chassis fans read and driven through the sysfs attributes of their fan
 * controllers, power-supply fans over PMBus. Results are the status codes of
 * vexa/status.h; a fan number outside the model's fan table gives
 * ST_INVALID.
 */
#ifndef VEXA_FANI_H
#define VEXA_FANI_H

#include <stdint.h>

#include "hux/api.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

/* sysfs names of one chassis fan, under /sys/bus/i2c/devices: the fan
 * controller's device directory and its speed, target and alarm attributes. */
typedef struct sys_fan_device_record {
    const char *device;
    const char *speed;
    const char *target;
    const char *alarm;
} sys_fan_device_record;

/* Does nothing; ST_OK. */
HUX_API int vexa_fani_init(void);
/* The fan's template row with its presence, health, speed, type and (for a
 * chassis fan) FRU identity. */
HUX_API int vexa_fani_info_get(oid id, fan_info_record *info);
/* A chassis fan's target speed, or a power-supply fan's duty chosen for the
 * requested speed. */
HUX_API int vexa_fani_rpm_set(oid id, int rpm);

/* PMBus LINEAR11 with an unsigned 11-bit mantissa, as the power supplies
 * report their fan speed: mantissa (bits 0-10) shifted left by the exponent
 * (the argument shifted right by 11 bits, arithmetically), or right for a
 * negative exponent. -1 when the value does not fit an int. */
HUX_API int fan_decode_linear11(int word);

/* The steps behind vexa_fani_info_get and vexa_fani_rpm_set. */
/* Speed and alarm of chassis fan `fan` into the record (the record's
 * template and presence already set). */
HUX_API int sys_fan_info_get__(int fan, fan_info_record *info);
/* Writes rpm to chassis fan `fan`'s target attribute. */
HUX_API int sys_fan_target_set__(int fan, int rpm);
/* State, speed and type of the fan of power supply `psu`, whose PMBus
 * device is at bus and address, into the record. */
HUX_API int psu_fan_info_get__(oid psu, int bus, uint8_t address, fan_info_record *info);
/* Commands the duty for rpm to the fan of power supply `psu`. */
HUX_API int psu_fan_target_set__(oid psu, int rpm);

HUX_END_DECLS

#endif
