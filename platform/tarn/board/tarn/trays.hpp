// The three fan trays of every tarn switch, two chassis fans each: trays
// 0..2 (the fan descriptions call them Tray 1..3) over fans 1+2, 3+4, 5+6.
#pragma once

#include <array>

namespace tarn
{

inline constexpr std::array<std::array<int, 2>, 3> tray_fans = {{{1, 2}, {3, 4}, {5, 6}}};

} // namespace tarn
