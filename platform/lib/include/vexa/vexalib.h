/*
 * Module frame of the platform support library "vexalib": its log object
 * (every message of the library goes through it), its configuration table
 * and its module initialiser.
 */
#ifndef VEXA_VEXALIB_H
#define VEXA_VEXALIB_H

#include "hux/api.h"
#include "hux/config_table.h"
#include "hux/log.h"
#include "hux/pvs.h"

/* Build settings, recorded in vexalib_config_settings. */
#define VEXALIB_CONFIG_INCLUDE_LOGGING 1
#define VEXALIB_CONFIG_LOG_CUSTOM_BITS_DEFAULT 0
#define VEXALIB_CONFIG_PORTING_STDLIB 1
#define VEXALIB_CONFIG_PORTING_INCLUDE_STDLIB_HEADERS 1
#define VEXALIB_CONFIG_INCLUDE_RUVO 0
#define VEXALIB_CONFIG_INCLUDE_I2C 1
#define VEXALIB_CONFIG_I2C_BLOCK_SIZE 32 /* bytes per I2C block transaction */
#define VEXALIB_CONFIG_I2C_USE_CUSTOM_HEADER 1

HUX_BEGIN_DECLS

HUX_LOG_STRUCT_DECLARE(vexalib);

HUX_CONFIG_DECLARE(vexalib);

/* Registers the log object; called by hux_modules_init. */
HUX_API void __vexalib_module_init__(void);

HUX_END_DECLS

#endif
