// Model B's FRU records (x86_64_tarn_m73_q6/fru.h) and how much of a
// TlvInfo image's texts they keep.
#pragma once

#include <cstddef>

#include "tarn/board_types.hpp"
#include "x86_64_tarn_m73_q6/fru.h"

namespace board
{

// Characters kept of a TlvInfo part number and serial number.
inline constexpr std::size_t fru_tlv_part_number_chars = 10;
inline constexpr std::size_t fru_tlv_serial_chars = 10;

// Power-supply FRU EEPROMs are read one byte-data transaction per byte.
inline constexpr auto psu_fru_read = board_types::eeprom_read::bytewise;

} // namespace board
