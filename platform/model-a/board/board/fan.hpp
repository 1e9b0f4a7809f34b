// Model A's eight fans: six chassis fans in three trays, read and driven
// through the sysfs attributes of two fan controllers on bus 3 (the tables
// of x86_64_tarn_m71_q5/fans.h), and the fans of the two power supplies,
// driven over PMBus on bus 6.
#pragma once

#include <array>

#include "board/cpld.hpp"
#include "board_types.hpp"
#include "x86_64_tarn_m71_q5/config.h"
#include "x86_64_tarn_m71_q5/fans.h"

namespace board
{

inline constexpr int fan_count = 8;

// Directory of the sysfs device names of sys_fan_devices__ and
// sys_fan_fru_devices__.
inline constexpr const char *sysfs_i2c_devices = "/sys/bus/i2c/devices";

// clang-format off
// Trays 0..2 (the descriptions call them Tray 1..3).
inline constexpr std::array<board_types::fan_tray_row, 3> fan_trays = {{
    {{1, 2}, MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN_STATUS_1_FAN_TRAY0_PRESENT},
    {{3, 4}, MASTER_CPLD_REG_FAN_STATUS_1, MASTER_FAN_STATUS_1_FAN_TRAY1_PRESENT},
    {{5, 6}, MASTER_CPLD_REG_FAN_STATUS_2, MASTER_FAN_STATUS_2_FAN_TRAY2_PRESENT},
}};

inline constexpr std::array<board_types::psu_fan_row, 2> psu_fans = {{
    // fan, power supply, bus, PMBus address
    {7, 1, 6, 0x59},
    {8, 2, 6, 0x58},
}};

// Power-supply fan duties, searched in this order.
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

inline constexpr int sys_fan_rpm_max = X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_MAX;
// A chassis fan at or below this speed has failed.
inline constexpr int sys_fan_rpm_failed = X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_FAILED;
inline constexpr int psu_fan_rpm_max = X86_64_TARN_M71_Q5_CONFIG_PSU_FAN_RPM_MAX;

} // namespace board
