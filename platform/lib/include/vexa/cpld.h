/*
 * Access to the three CPLDs of a switch (system, master and slave CPLD),
 * the same functions in every platform driver library. Each call is one
 * SMBus byte transfer on the model's CPLD bus: open, transfer, close.
 *
 * Reads return the register value 0..255 or a negative status of
 * vexa/status.h; writes ST_OK or a negative status. A modify reads the
 * register and writes back (value AND and_mask) OR or_mask; a failed read
 * returns its status without writing. Only the low 8 bits of a register
 * number are sent.
 *
 * The register numbers are each model's own enumerations
 * (<model>/cpld_regs.h), which the dumps walk.
 */
#ifndef VEXA_CPLD_H
#define VEXA_CPLD_H

#include <stdint.h>

#include "hux/api.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

HUX_API int sys_cpld_read(int reg);
HUX_API int sys_cpld_write(int reg, uint8_t value);
HUX_API int sys_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask);

HUX_API int master_cpld_read(int reg);
HUX_API int master_cpld_write(int reg, uint8_t value);
HUX_API int master_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask);

HUX_API int slave_cpld_read(int reg);
HUX_API int slave_cpld_write(int reg, uint8_t value);
HUX_API int slave_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask);

/* Register dumps: one line per register of the CPLD's register table, in
 * table order, "  %32.32s [0x%.2x] = 0x%.2x %{8bits}\n" with the name, the
 * register number and the value (a failed read prints its status). */
HUX_API void sys_cpld_dump(hux_pvs *pvs);
HUX_API void master_cpld_dump(hux_pvs *pvs);
HUX_API void slave_cpld_dump(hux_pvs *pvs);

HUX_END_DECLS

#endif
