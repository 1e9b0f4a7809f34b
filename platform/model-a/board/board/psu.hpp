// Model A's two power supplies: template rows (as on every tarn switch),
// FRU EEPROMs on bus 6 and their bits in the master CPLD's
// POWER_SUPPLY_STATUS register.
#pragma once

#include <array>

#include "board/cpld.hpp"
#include "tarn/board_types.hpp"
#include "tarn/psus.hpp"

namespace board
{

using tarn::psu_count;
using tarn::psus__;

// clang-format off
// FRU EEPROM of each supply: bus, address.
inline constexpr std::array<board_types::i2c_location, psu_count + 1> psu_fru_i2c__ = {{
    {},
    {6, 0x51},
    {6, 0x50},
}};

inline constexpr int psu_status_reg = MASTER_CPLD_REG_POWER_SUPPLY_STATUS;

// Bits of each supply in psu_status_reg: absent, power not good.
inline constexpr std::array<board_types::psu_status_bits, psu_count + 1> psu_status_bits = {{
    {},
    {MASTER_POWER_SUPPLY_STATUS_PS1_PS, MASTER_POWER_SUPPLY_STATUS_PS1_PG},
    {MASTER_POWER_SUPPLY_STATUS_PS2_PS, MASTER_POWER_SUPPLY_STATUS_PS2_PG},
}};
// clang-format on

} // namespace board
