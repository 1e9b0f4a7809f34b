/*
 * FRU EEPROMs of fan trays and power supplies: 256-byte images in a fixed
 * layout or in the ONIE TlvInfo format, parsed into one record per kind of
 * unit, and shown for diagnostics. The functions are the same in every
 * platform driver library; the records' layout is the model's (the
 * part-number width differs), defined by the model's fru.h, which includes
 * this header.
 *
 * Results are ST_OK, or ST_FAILED when an image cannot be read or a TlvInfo
 * image does not decode (the record is then left as it was by a read
 * failure, or all zero by a decode failure).
 */
#ifndef VEXA_FRU_H
#define VEXA_FRU_H

#include <stdint.h>

#include "hux/api.h"
#include "hux/pvs.h"
#include "vexa/file.h"

HUX_BEGIN_DECLS

#define FRU_EEPROM_SIZE 256

typedef struct fru_mfg_info fru_mfg_info;
typedef struct fru_fan_info fru_fan_info;
typedef struct fru_psu_info fru_psu_info;

/* Fills the manufacturing fields from a fixed-layout image; returns the
 * unit-specific block (byte 128 of the image). */
HUX_API const uint8_t *fru_mfg_info_parse(const uint8_t *image, fru_mfg_info *info);
/* A TlvInfo image (it starts with "TlvInfo" and a NUL), else the fixed
 * layout, which always parses. */
HUX_API int fru_fan_parse(const uint8_t *image, fru_fan_info *info);
HUX_API int fru_psu_parse(const uint8_t *image, fru_psu_info *info);
/* Reads up to 256 bytes of the file (path printf-style) and parses them;
 * a short file reads as zero bytes after its end. */
HUX_API int fru_fan_parse_file(fru_fan_info *info, const char *fmt, ...) VEXA_PRINTF_LIKE(2, 3);
HUX_API int fru_psu_parse_file(fru_psu_info *info, const char *fmt, ...) VEXA_PRINTF_LIKE(2, 3);
/* Reads the 256 bytes over I2C from offset 0 and parses them. */
HUX_API int fru_psu_parse_i2c(fru_psu_info *info, int bus, uint8_t address);

/* The manufacturing lines, each after the prefix (null: none). */
HUX_API void fru_mfg_info_show(hux_pvs *pvs, const fru_mfg_info *info, const char *prefix);
/* The manufacturing lines, then the fan-tray or power-supply lines. */
HUX_API void fru_fan_show(hux_pvs *pvs, const fru_fan_info *info, const char *prefix);
HUX_API void fru_psu_show(hux_pvs *pvs, const fru_psu_info *info, const char *prefix);
/* Reads the file (the path taken literally) and shows its manufacturing
 * block; an unreadable file prints "Failed to open file '%s': %d". Returns
 * the read's status. */
HUX_API int fru_mfg_info_show_file(hux_pvs *pvs, const char *path, const char *prefix);
/* Parse, then show; nothing is printed when the parse fails. Return the
 * parse's status. The path is taken literally. */
HUX_API int fru_fan_show_file(hux_pvs *pvs, const char *path, const char *prefix);
HUX_API int fru_psu_show_file(hux_pvs *pvs, const char *path, const char *prefix);
HUX_API int fru_psu_show_i2c(hux_pvs *pvs, int bus, uint8_t address, const char *prefix);

HUX_END_DECLS

#endif
