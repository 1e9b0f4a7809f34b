/*
 * Thermal-sensor interface of a platform driver library. Results are the
 * status codes of vexa/status.h; a sensor number the model does not read
 * gives ST_INVALID.
 */
#ifndef VEXA_THERMALI_H
#define VEXA_THERMALI_H

#include "hux/api.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

/* Prepares the sensors that need it; ST_OK. */
HUX_API int vexa_thermali_init(void);
/* The sensor's template row (thresholds included) with its temperature. */
HUX_API int vexa_thermali_info_get(oid id, thermal_info_record *info);

HUX_END_DECLS

#endif
