// Model B's two power supplies: template rows (as on every tarn switch),
// FRU EEPROMs on bus 2 and their bits in the master CPLD's
// POWER_SUPPLY_STATUS register (the names count the supplies from 0).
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
    {2, 0x51},
    {2, 0x50},
}};

inline constexpr int psu_status_reg = MASTER_CPLD_REG_POWER_SUPPLY_STATUS;

// Bits of each supply in psu_status_reg: absent, power not good.
inline constexpr std::array<board_types::psu_status_bits, psu_count + 1> psu_status_bits = {{
    {},
    {MASTER_POWER_SUPPLY_STATUS_PS0_PS, MASTER_POWER_SUPPLY_STATUS_PS0_PG},
    {MASTER_POWER_SUPPLY_STATUS_PS1_PS, MASTER_POWER_SUPPLY_STATUS_PS1_PG},
}};
// clang-format on

} // namespace board
