// Model A's thermal sensors: template rows and where each one is read
// (row types in tarn/board_types.hpp), and the sensor chip's set-up.
#pragma once

#include <array>
#include <cstdint>

#include "tarn/board_types.hpp"
#include "tarn/thermals.hpp"
#include "vexa/records.h"
#include "x86_64_tarn_m71_q5/object_ids.h"

namespace board
{

using board_types::thermal_source;

inline constexpr int thermal_count = 8;

// clang-format off
inline constexpr std::array<thermal_info_record, thermal_count + 1> thermals = {{
    {},
    tarn::sensor_row(1, "CPU Core", STATUS_PRESENT),
    tarn::sensor_row(2, "CPU (External)", STATUS_PRESENT),
    tarn::sensor_row(3, "Switch (Internal)", STATUS_PRESENT),
    tarn::sensor_row(4, "Switch (External)", STATUS_PRESENT),
    tarn::sensor_row(5, "QSFP Cages", STATUS_PRESENT),
    tarn::sensor_row(6, "SFP Cages", STATUS_PRESENT),
    tarn::unread_row(7, "PSU0 Temperature"),
    tarn::unread_row(8, "PSU1 Temperature"),
}};
// clang-format on

// The CPU's core-temperature files (a null entry ends the list).
inline constexpr const char *cpu_core_files[] = {
    "/sys/devices/platform/coretemp.0/temp2_input",
    "/sys/devices/platform/coretemp.0/temp3_input",
    nullptr,
};

// The TMP75 next to the CPU on bus 2: temperature in register 0 (high byte
// first), configuration in register 1.
inline constexpr board_types::i2c_location sensor_chip = {2, 0x4D};

// clang-format off
inline constexpr std::array<board_types::thermal_source_row, thermal_count + 1> thermal_sources = {{
    {},
    {.kind = thermal_source::cpu_cores,       .paths = cpu_core_files},
    {.kind = thermal_source::tmp75_word,      .chip = sensor_chip, .reg = 0x00},
    {.kind = thermal_source::switch_file,     .path = "/var/run/broadcom/temp0"},
    {.kind = thermal_source::hwmon_attribute, .path = "/sys/bus/i2c/devices/3-004c/temp1_input"},
    {.kind = thermal_source::hwmon_attribute, .path = "/sys/bus/i2c/devices/3-004d/temp1_input"},
    {.kind = thermal_source::hwmon_attribute, .path = "/sys/bus/i2c/devices/3-004e/temp1_input"},
    {},
    {},
}};

// vexa_thermali_init: the TMP75's configuration register 1 to 0x60, twelve
// bits of resolution.
inline constexpr std::array<board_types::sensor_setting, 1> sensor_setup = {{
    {.chip = sensor_chip, .reg = 0x01, .value = 0x60},
}};
// clang-format on

} // namespace board
