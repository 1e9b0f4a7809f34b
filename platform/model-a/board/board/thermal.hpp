// Model A's thermal sensors: template rows and where each one is read. The
// sources are model A's own (model B reads other chips), so only model A's
// thermal reader walks this table.
#pragma once

#include <array>
#include <cstdint>

#include "board_types.hpp"
#include "vexa/records.h"

namespace board
{

enum class thermal_source {
    none,         // the number is refused
    cpu_cores,    // the larger of the coretemp files
    sensor_chip,  // the TMP75 on bus 2: temperature register, twelve bits
    switch_file,  // the file the switch-ASIC software writes
    sysfs_sensor, // a hardware-monitoring attribute
};

struct thermal_source_row {
    thermal_source kind;
    const char *path;
};

namespace detail
{
constexpr thermal_info_record sensor(int n, const char *description)
{
    return board_types::thermal_row(n, description, STATUS_PRESENT, THERMAL_CAPS_ALL,
                                    {45000, 55000, 60000});
}
constexpr thermal_info_record unread(int n, const char *description)
{
    return board_types::thermal_row(n, description, 0, 0, {0, 0, 0});
}
} // namespace detail

inline constexpr int thermal_count = 8;

// clang-format off
inline constexpr std::array<thermal_info_record, thermal_count + 1> thermals__ = {{
    {},
    detail::sensor(1, "CPU Core"),
    detail::sensor(2, "CPU (External)"),
    detail::sensor(3, "Switch (Internal)"),
    detail::sensor(4, "Switch (External)"),
    detail::sensor(5, "QSFP Cages"),
    detail::sensor(6, "SFP Cages"),
    detail::unread(7, "PSU0 Temperature"),
    detail::unread(8, "PSU1 Temperature"),
}};

inline constexpr std::array<thermal_source_row, thermal_count + 1> thermal_sources = {{
    {thermal_source::none, nullptr},
    {thermal_source::cpu_cores, nullptr},
    {thermal_source::sensor_chip, nullptr},
    {thermal_source::switch_file, "/var/run/broadcom/temp0"},
    {thermal_source::sysfs_sensor, "/sys/bus/i2c/devices/3-004c/temp1_input"},
    {thermal_source::sysfs_sensor, "/sys/bus/i2c/devices/3-004d/temp1_input"},
    {thermal_source::sysfs_sensor, "/sys/bus/i2c/devices/3-004e/temp1_input"},
    {thermal_source::none, nullptr},
    {thermal_source::none, nullptr},
}};
// clang-format on

// The CPU's core-temperature files (a null entry ends the list).
inline constexpr const char *cpu_core_files[] = {
    "/sys/devices/platform/coretemp.0/temp2_input",
    "/sys/devices/platform/coretemp.0/temp3_input",
    nullptr,
};

// The TMP75 next to the CPU: temperature in register 0 (high byte first),
// configuration in register 1, whose value 0x60 selects twelve bits.
inline constexpr int sensor_chip_bus = 2;
inline constexpr uint8_t sensor_chip_address = 0x4D;
inline constexpr uint8_t sensor_chip_temperature_reg = 0;
inline constexpr uint8_t sensor_chip_config_reg = 1;
inline constexpr uint8_t sensor_chip_config = 0x60;

} // namespace board
