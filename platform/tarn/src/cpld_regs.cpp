// The CPLD register enumerations, from the model's register tables
// (<model>/cpld_regs.h, which board/cpld.hpp includes).
#include "board/cpld.hpp"

extern "C" {

HUX_ENUM_DEFINE(sys_cpld_reg, SYS_CPLD_REG_ENTRIES)
HUX_ENUM_DEFINE(master_cpld_reg, MASTER_CPLD_REG_ENTRIES)
HUX_ENUM_DEFINE(slave_cpld_reg, SLAVE_CPLD_REG_ENTRIES)

} // extern "C"
