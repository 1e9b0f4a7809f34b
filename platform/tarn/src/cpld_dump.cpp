// Register dumps of the three CPLDs: every register of the CPLD's register
// table, in table order, by name.
#include "vexa/cpld.h"

#include "board/cpld.hpp"
#include "hux/map.h"
#include "hux/printf.h"

namespace
{

void dump_registers(hux_pvs *pvs, const hux_map_si *regs, int (*read)(int))
{
    for (const hux_map_si *reg = regs; reg->name != nullptr; ++reg) {
        // A failed read is printed as it came back.
        const int value = read(reg->value);
        hux_printf(pvs, "  %32.32s [0x%.2x] = 0x%.2x %{8bits}\n", reg->name, reg->value, value,
                   value);
    }
}

} // namespace

extern "C" {

HUX_API void sys_cpld_dump(hux_pvs *pvs)
{
    dump_registers(pvs, sys_cpld_reg_map, sys_cpld_read);
}

HUX_API void master_cpld_dump(hux_pvs *pvs)
{
    dump_registers(pvs, master_cpld_reg_map, master_cpld_read);
}

HUX_API void slave_cpld_dump(hux_pvs *pvs)
{
    dump_registers(pvs, slave_cpld_reg_map, slave_cpld_read);
}

} // extern "C"
