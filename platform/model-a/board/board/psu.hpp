// Model A's two power supplies: template rows, FRU EEPROMs on bus 6 and
// their bits in the master CPLD's POWER_SUPPLY_STATUS register.
#pragma once

#include <array>

#include "board/cpld.hpp"
#include "board_types.hpp"
#include "vexa/records.h"

namespace board
{

namespace detail
{
constexpr psu_info_record psu(int n, const char *description, int fan)
{
    psu_info_record r{};
    r.hdr = board_types::object_header(OID_MAKE(OID_TYPE_PSU, n), description,
                                       {OID_MAKE(OID_TYPE_FAN, fan)});
    return r;
}
} // namespace detail

inline constexpr int psu_count = 2;

// clang-format off
inline constexpr std::array<psu_info_record, psu_count + 1> psus__ = {{
    {},
    detail::psu(1, "PSU-1", 7),
    detail::psu(2, "PSU-2", 8),
}};

// FRU EEPROM of each supply: bus, address.
inline constexpr std::array<board_types::i2c_location, psu_count + 1> psu_fru_i2c__ = {{
    {},
    {6, 0x51},
    {6, 0x50},
}};

inline constexpr int psu_status_reg = MASTER_CPLD_REG_POWER_SUPPLY_STATUS;

// Bits of each supply in psu_status_reg: absent, power not good.
inline constexpr std::array<board_types::psu_status_bits, psu_count + 1> psu_status_bits__ = {{
    {},
    {MASTER_POWER_SUPPLY_STATUS_PS1_PS, MASTER_POWER_SUPPLY_STATUS_PS1_PG},
    {MASTER_POWER_SUPPLY_STATUS_PS2_PS, MASTER_POWER_SUPPLY_STATUS_PS2_PG},
}};
// clang-format on

} // namespace board
