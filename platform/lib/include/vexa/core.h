/*
 * Functions of the platform-management core that a platform driver library
 * calls during platform management. The driver library leaves them
 * unresolved; they bind against the core that loads the library.
 */
#ifndef VEXA_CORE_H
#define VEXA_CORE_H

#include "hux/api.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

int vexa_thermal_info_get(oid id, thermal_info_record *info);
int vexa_fan_info_get(oid id, fan_info_record *info);
int vexa_psu_info_get(oid id, psu_info_record *info);
int vexa_fan_rpm_set(oid id, int rpm);
int vexa_led_mode_set(oid id, int mode);

HUX_END_DECLS

#endif
