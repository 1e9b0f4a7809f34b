// Model B's eight fans: six chassis fans in three trays, read and driven
// through the sysfs attributes of two fan controllers on bus 11 (the tables
// of x86_64_tarn_m73_q6/fans.h), and the fans of the two power supplies,
// driven over PMBus on bus 2.
#pragma once

#include <array>

#include "board/cpld.hpp"
#include "tarn/board_types.hpp"
#include "tarn/fans.hpp"
#include "x86_64_tarn_m73_q6/config.h"
#include "x86_64_tarn_m73_q6/fans.h"

namespace board
{

// The eight fans, the sysfs directory of the fan controllers and tray FRUs,
// the trays (presence in FAN_STATUS_1 and FAN_STATUS_2) and the duty table
// of the power-supply fans: as on every tarn switch.
using tarn::fan_count;
using tarn::fan_trays;
using tarn::psu_rpm_table__;
using tarn::sysfs_i2c_devices;

// clang-format off
inline constexpr std::array<board_types::psu_fan_row, 2> psu_fans = {{
    // fan, power supply, bus, PMBus address
    {7, 1, 2, 0x59},
    {8, 2, 2, 0x58},
}};
// clang-format on

inline constexpr int sys_fan_rpm_max = X86_64_TARN_M73_Q6_CONFIG_SYS_FAN_RPM_MAX;
// A chassis fan at or below this speed has failed.
inline constexpr int sys_fan_rpm_failed = X86_64_TARN_M73_Q6_CONFIG_SYS_FAN_RPM_FAILED;
inline constexpr int psu_fan_rpm_max = X86_64_TARN_M73_Q6_CONFIG_PSU_FAN_RPM_MAX;

} // namespace board
