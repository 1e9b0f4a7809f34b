// Model B's thermal sensors: template rows and where each one is read
// (row types in tarn/board_types.hpp); nothing is set up at start.
#pragma once

#include <array>
#include <cstdint>

#include "tarn/board_types.hpp"
#include "tarn/thermals.hpp"
#include "vexa/records.h"
#include "x86_64_tarn_m73_q6/object_ids.h"

namespace board
{

using board_types::thermal_source;

inline constexpr int thermal_count = 9;

// clang-format off
// The switch-ASIC sensor starts absent: its reading sets STATUS_PRESENT.
inline constexpr std::array<thermal_info_record, thermal_count + 1> thermals = {{
    {},
    tarn::sensor_row(1, "CPU0", STATUS_PRESENT),
    tarn::sensor_row(2, "CPU1", STATUS_PRESENT),
    tarn::sensor_row(3, "CPU2", STATUS_PRESENT),
    tarn::sensor_row(4, "Switch (Internal)", 0),
    tarn::sensor_row(5, "Switch (External)", STATUS_PRESENT),
    tarn::sensor_row(6, "Ambient", STATUS_PRESENT),
    tarn::sensor_row(7, "NIC", STATUS_PRESENT),
    tarn::unread_row(8, "PSU0 Temperature"),
    tarn::unread_row(9, "PSU1 Temperature"),
}};
// clang-format on

// The sensor chip of sensors 1 to 3: a register pair each, the first in
// whole degrees, the second read only as a check that the chip answers.
inline constexpr board_types::i2c_location sensor_chip = {10, 0x4D};

// The hardware-monitoring devices of sensors 5 to 7.
#define BOARD_HWMON "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/"

// clang-format off
inline constexpr std::array<board_types::thermal_source_row, thermal_count + 1> thermal_sources = {{
    {},
    {.kind = thermal_source::pec_register_pair, .chip = sensor_chip, .reg = 0x01, .check_reg = 0x10},
    {.kind = thermal_source::pec_register_pair, .chip = sensor_chip, .reg = 0x23, .check_reg = 0x24},
    {.kind = thermal_source::pec_register_pair, .chip = sensor_chip, .reg = 0x00, .check_reg = 0x29},
    {.kind = thermal_source::switch_file,       .path = "/var/run/broadcom/temp0"},
    {.kind = thermal_source::hwmon_attribute,   .path = BOARD_HWMON "11-004c/temp1_input"},
    {.kind = thermal_source::hwmon_attribute,   .path = BOARD_HWMON "11-004e/temp1_input"},
    {.kind = thermal_source::hwmon_attribute,   .path = BOARD_HWMON "11-004d/temp1_input"},
    {},
    {},
}};
// clang-format on

#undef BOARD_HWMON

// vexa_thermali_init sets nothing up: the sensor chip needs no configuration.
inline constexpr std::array<board_types::sensor_setting, 0> sensor_setup = {};

} // namespace board
