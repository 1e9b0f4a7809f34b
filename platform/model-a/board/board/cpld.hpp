// Where the model-A CPLDs sit: all three on I2C bus 2.
#pragma once

#include <cstdint>

namespace board
{

inline constexpr int cpld_bus = 2;
inline constexpr uint8_t sys_cpld_address = 0x31;
inline constexpr uint8_t master_cpld_address = 0x32;
inline constexpr uint8_t slave_cpld_address = 0x33;

} // namespace board
