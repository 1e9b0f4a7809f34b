// Object numbers and EEPROM reads shared by the object interfaces.
#pragma once

#include <cstdint>

#include "tarn/board_types.hpp"
#include "vexa/i2c.h"
#include "vexa/records.h"

namespace platform
{

// The object number of an identifier (its low 24 bits; the type byte is not
// looked at) when it names a row 1..count of a table, else 0.
inline int object_number(oid id, int count)
{
    const uint32_t n = OID_NUMBER_GET(id);
    return n >= 1 && n <= static_cast<uint32_t>(count) ? static_cast<int>(n) : 0;
}

// Reads size bytes of an EEPROM from offset 0 with option flags 0, in the
// way the board reads that EEPROM.
template <board_types::eeprom_read method>
int eeprom_read(board_types::i2c_location eeprom, uint8_t *dst, int size)
{
    if constexpr (method == board_types::eeprom_read::block)
        return vexa_i2c_block_read(eeprom.bus, eeprom.address, 0, size, dst, 0);
    else
        return vexa_i2c_read(eeprom.bus, eeprom.address, 0, size, dst, 0);
}

} // namespace platform
