/*
 * The raw system EEPROM ("system IDPROM", ONIE TlvInfo contents) handed to
 * the platform-management core; decoding is vexa/onie.h's.
 */
#ifndef VEXA_ONIE_DATA_H
#define VEXA_ONIE_DATA_H

#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

/* Reads the whole EEPROM into a new buffer: ST_OK with *data and *size set,
 * or ST_FAILED (the failure logged) with both left as they were. The buffer
 * goes back through vexa_sysi_onie_data_free. */
HUX_API int vexa_sysi_onie_data_get(uint8_t **data, int *size);
HUX_API void vexa_sysi_onie_data_free(uint8_t *data);

HUX_END_DECLS

#endif
