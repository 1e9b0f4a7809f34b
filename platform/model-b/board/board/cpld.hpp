// Where the model-B CPLDs sit: all three on I2C bus 10, at the same
// addresses as on model A. Their registers are the enumerations of
// x86_64_tarn_m73_q6/cpld_regs.h and cpld_fields.h.
#pragma once

#include <cstdint>

#include "x86_64_tarn_m73_q6/cpld_fields.h"
#include "x86_64_tarn_m73_q6/cpld_regs.h"

namespace board
{

inline constexpr int cpld_bus = 10;
inline constexpr uint8_t sys_cpld_address = 0x31;
inline constexpr uint8_t master_cpld_address = 0x32;
inline constexpr uint8_t slave_cpld_address = 0x33;

} // namespace board
