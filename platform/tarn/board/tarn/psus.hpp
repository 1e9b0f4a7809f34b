// The power supplies every tarn switch has alike: two supplies, each with
// its fan (fans 7 and 8) as its child. Where their FRU EEPROMs and status
// bits are is the model's (board/psu.hpp).
#pragma once

#include <array>

#include "tarn/board_types.hpp"
#include "vexa/records.h"

namespace tarn
{

inline constexpr int psu_count = 2;

// clang-format off
inline constexpr std::array<psu_info_record, psu_count + 1> psus__ = {{
    {},
    board_types::psu_row(1, "PSU-1", 7),
    board_types::psu_row(2, "PSU-2", 8),
}};
// clang-format on

} // namespace tarn
