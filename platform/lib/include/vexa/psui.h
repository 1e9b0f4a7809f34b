/*
 * Power-supply interface of a platform driver library, the same in every
 * model: presence and power-good from the master CPLD, identity and kind
 * from the supply's FRU EEPROM. Results are the status codes of
 * vexa/status.h.
 */
#ifndef VEXA_PSUI_H
#define VEXA_PSUI_H

#include "hux/api.h"
#include "vexa/records.h"

HUX_BEGIN_DECLS

/* Does nothing; ST_OK. */
HUX_API int vexa_psui_init(void);
/* The supply's template row with its presence, power-good state and, for a
 * supply present with power good, FRU identity and kind. ST_INVALID for a
 * number outside the supply table. */
HUX_API int vexa_psui_info_get(oid id, psu_info_record *info);
/* The FRU type (0..255) of supply number `psu`, read from its FRU EEPROM;
 * 0 when the EEPROM cannot be read or decoded. With a record, also sets its
 * kind bits, model and serial. */
HUX_API int psu_fru_get(psu_info_record *info, int psu);

HUX_END_DECLS

#endif
