/*
 * Platform management, one pass per call, run by the platform-management
 * core: fan speeds from the thermal sensors, status LEDs from the fans and
 * power supplies. Both passes work only through the core's functions
 * (vexa/core.h) and always return ST_OK.
 */
#ifndef VEXA_MANAGE_H
#define VEXA_MANAGE_H

#include "hux/api.h"

HUX_BEGIN_DECLS

HUX_API int vexa_sysi_platform_manage_fans(void);
HUX_API int vexa_sysi_platform_manage_leds(void);

HUX_END_DECLS

#endif
