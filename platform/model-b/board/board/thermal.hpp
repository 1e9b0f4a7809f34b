// Model B's thermal sensors: template rows and where each one is read. The
// sources are model B's own (model A reads other chips), so only model B's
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
    sensor_chip,  // a register pair of the sensor chip on bus 10
    switch_file,  // the file the switch-ASIC software writes
    sysfs_sensor, // a hardware-monitoring device's temp1_input
};

// For a sensor-chip reading: the register holding the temperature in whole
// degrees and the register read after it as a check that the chip answers.
// For a file: the file, or the sysfs device directory.
struct thermal_source_row {
    thermal_source kind;
    uint8_t temperature_reg;
    uint8_t check_reg;
    const char *path;
};

namespace detail
{
constexpr board_types::thresholds thresholds = {45000, 55000, 60000};
constexpr thermal_info_record sensor(int n, const char *description, uint32_t status)
{
    return board_types::thermal_row(n, description, status, THERMAL_CAPS_ALL, thresholds);
}
constexpr thermal_info_record unread(int n, const char *description)
{
    return board_types::thermal_row(n, description, 0, 0, {0, 0, 0});
}
} // namespace detail

inline constexpr int thermal_count = 9;

// clang-format off
// The switch-ASIC sensor starts absent: its reading sets STATUS_PRESENT.
inline constexpr std::array<thermal_info_record, thermal_count + 1> thermals__ = {{
    {},
    detail::sensor(1, "CPU0", STATUS_PRESENT),
    detail::sensor(2, "CPU1", STATUS_PRESENT),
    detail::sensor(3, "CPU2", STATUS_PRESENT),
    detail::sensor(4, "Switch (Internal)", 0),
    detail::sensor(5, "Switch (External)", STATUS_PRESENT),
    detail::sensor(6, "Ambient", STATUS_PRESENT),
    detail::sensor(7, "NIC", STATUS_PRESENT),
    detail::unread(8, "PSU0 Temperature"),
    detail::unread(9, "PSU1 Temperature"),
}};

inline constexpr std::array<thermal_source_row, thermal_count + 1> thermal_sources = {{
    {thermal_source::none,         0,    0,    nullptr},
    {thermal_source::sensor_chip,  0x01, 0x10, nullptr},
    {thermal_source::sensor_chip,  0x23, 0x24, nullptr},
    {thermal_source::sensor_chip,  0x00, 0x29, nullptr},
    {thermal_source::switch_file,  0,    0,    "/var/run/broadcom/temp0"},
    {thermal_source::sysfs_sensor, 0,    0,    "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/11-004c"},
    {thermal_source::sysfs_sensor, 0,    0,    "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/11-004e"},
    {thermal_source::sysfs_sensor, 0,    0,    "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/11-004d"},
    {thermal_source::none,         0,    0,    nullptr},
    {thermal_source::none,         0,    0,    nullptr},
}};
// clang-format on

// The sensor chip of sensors 1 to 3, read with packet error checking.
inline constexpr int sensor_chip_bus = 10;
inline constexpr uint8_t sensor_chip_address = 0x4D;

} // namespace board
