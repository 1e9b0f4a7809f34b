/*
 * Optical-module signals that a kernel driver presents as files: presence,
 * the module EEPROM image and reset. Paths are taken literally.
 */
#ifndef VEXA_SFP_FILE_H
#define VEXA_SFP_FILE_H

#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

#define VEXA_SFP_EEPROM_SIZE 256

/* 1 when the file holds the present text, 0 for the absent text, else
 * ST_MISSING (not openable) or ST_INTERNAL. */
HUX_API int vexalib_sfp_is_present_file(const char *path, const char *present, const char *absent);
/* Reads exactly VEXA_SFP_EEPROM_SIZE bytes into dst. */
HUX_API int vexalib_sfp_eeprom_read_file(const char *path, uint8_t *dst);
/* Writes the assert text; with a release text, waits delay_ms and writes it. */
HUX_API int vexalib_sfp_reset_file(const char *path, const char *assert_text, int delay_ms,
                                   const char *release_text);

HUX_END_DECLS

#endif
