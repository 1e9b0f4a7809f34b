// The fans every tarn switch has alike: three fan trays of two chassis fans
// each, whose presence bits are in the master CPLD, and the duty table of
// the power-supply fans. A model's board/fan.hpp takes them from here; the
// fan template rows, the same on every model, are defined once in fans.cpp.
#pragma once

#include <array>

#include "board/cpld.hpp"
#include "tarn/board_types.hpp"
#include "tarn/trays.hpp"

namespace tarn
{

inline constexpr int fan_count = 8;

// Directory of the sysfs device names of sys_fan_devices__ and
// sys_fan_fru_devices__.
inline constexpr const char *sysfs_i2c_devices = "/sys/bus/i2c/devices";

// clang-format off
// Trays 0..2: the fans, the register and the bit that reads 1 while the
// tray is absent.
inline constexpr std::array<board_types::fan_tray_row, 3> fan_trays = {{
    {tray_fans[0], MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN_STATUS_1_FAN_TRAY0_PRESENT},
    {tray_fans[1], MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN_STATUS_1_FAN_TRAY1_PRESENT},
    {tray_fans[2], MASTER_CPLD_REG_FAN_STATUS_2, MASTER_FAN_STATUS_2_FAN_TRAY2_PRESENT},
}};

// Power-supply fan duties, searched in this order: a request of at least
// the threshold (RPM) gets the duty (%).
inline constexpr std::array<board_types::duty_row, 8> psu_rpm_table__ = {{
    {18000, 100},
    {16200, 90},
    {14000, 80},
    {12600, 70},
    {10800, 60},
    {9000, 50},
    {7200, 40},
    {0, 40},
}};
// clang-format on

} // namespace tarn
