// The fan template rows of every tarn switch, exported as fans__ by each
// model's library: six chassis fans in three trays, then the fans of the
// two power supplies.
#include "board/fan.hpp"

#include <iterator>

extern "C" {

// clang-format off
HUX_C_DEFINITION HUX_API constinit const fan_info_record fans__[] = {
    {},
    board_types::fan_row(1, "Fan Tray 1, Left Fan"),
    board_types::fan_row(2, "Fan Tray 1, Right Fan"),
    board_types::fan_row(3, "Fan Tray 2, Left Fan"),
    board_types::fan_row(4, "Fan Tray 2, Right Fan"),
    board_types::fan_row(5, "Fan Tray 3, Left Fan"),
    board_types::fan_row(6, "Fan Tray 3, Right Fan"),
    board_types::fan_row(7, "PSU-1 Fan"),
    board_types::fan_row(8, "PSU-2 Fan"),
};
// clang-format on

} // extern "C"

static_assert(std::size(fans__) == board::fan_count + 1);
