/*
 * A thermal sensor's sysfs attribute (millidegrees Celsius) read into its
 * information record. (The thermal-sensor interface of a driver library is
 * vexa/thermali.h.)
 */
#ifndef VEXA_THERMAL_ATTRIBUTE_H
#define VEXA_THERMAL_ATTRIBUTE_H

#include "hux/api.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

/* Reads the attribute into info->temperature and sets STATUS_PRESENT; the
 * path is taken literally. A missing attribute clears the status (absent
 * sensor) and gives ST_OK; any other failure gives ST_INTERNAL. */
HUX_API int vexalib_thermal_read_file(const char *path, thermal_info_record *info);

HUX_END_DECLS

#endif
