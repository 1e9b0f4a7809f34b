// The CPLD register enumerations of model B.
#include "x86_64_tarn_m73_q6/cpld_regs.h"

extern "C" {

HUX_ENUM_DEFINE(sys_cpld_reg, SYS_CPLD_REG_ENTRIES)
HUX_ENUM_DEFINE(master_cpld_reg, MASTER_CPLD_REG_ENTRIES)
HUX_ENUM_DEFINE(slave_cpld_reg, SLAVE_CPLD_REG_ENTRIES)

} // extern "C"
