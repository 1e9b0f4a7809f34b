/*
 * Fan tables of every tarn switch model's library: the template rows of the
 * eight fans (six chassis fans in three trays, one fan in each power
 * supply), the sysfs names of the chassis fans' controllers and the trays'
 * FRU EEPROM devices (the model's). Indexed by fan number (row 0 empty) and
 * by tray index 0..2.
 */
#ifndef TARN_FANS_H
#define TARN_FANS_H

#include "hux/api.h"
#include "vexa/fani.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

/* Fans 0..8. */
HUX_API extern const fan_info_record fans__[];
/* Chassis fans 0..6, under /sys/bus/i2c/devices. */
HUX_API extern const sys_fan_device_record sys_fan_devices__[];
/* Fan trays 0..2: the device whose "eeprom" attribute is the tray's FRU. */
HUX_API extern const char *const sys_fan_fru_devices__[];

HUX_END_DECLS

#endif
