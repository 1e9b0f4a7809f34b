// Thermal sensors, each read from the source its board row names: the CPU's
// core-temperature files, the temperature word of a TMP75, a register pair
// of a sensor chip read with packet error checking, the file the
// switch-ASIC software writes, or a hardware-monitoring attribute. A file
// that holds no number is a failed reading (STATUS_FAILED), which fan
// control takes for a failed sensor, never a temperature of 0.
#include "vexa/thermali.h"

#include <cstdint>

#include "board/thermal.hpp"
#include "objects.hpp"
#include "vexa/i2c.h"
#include "vexa/internal/file_number.hpp"
#include "vexa/internal/thermal_attribute.hpp"
#include "vexa/status.h"

namespace
{

using board_types::thermal_source;
using board_types::thermal_source_row;
using vexa::internal::missing_attribute;
using vexa::internal::no_number;

// The TMP75 sends its temperature word high byte first: twelve bits of
// sixteenths of a degree in bits 15..4, two's complement. A failed read
// returns its status.
int tmp75_info_get(const thermal_source_row &source, thermal_info_record *info)
{
    const int word = vexa_i2c_readw(source.chip.bus, source.chip.address, source.reg, 0);
    if (word < 0)
        return word;
    const auto swapped = static_cast<uint16_t>(((word & 0xFF) << 8) | ((word >> 8) & 0xFF));
    const int32_t sixteenths = static_cast<int16_t>(swapped) >> 4;
    info->temperature = (sixteenths * 1000) >> 4;
    return ST_OK;
}

// Both registers of the pair are read; the second only shows that the chip
// answers. A failed read marks the sensor failed, with no temperature.
int register_pair_info_get(const thermal_source_row &source, thermal_info_record *info)
{
    const int degrees =
        vexa_i2c_readb(source.chip.bus, source.chip.address, source.reg, I2C_OPT_PEC);
    const int check =
        vexa_i2c_readb(source.chip.bus, source.chip.address, source.check_reg, I2C_OPT_PEC);
    if (degrees < 0 || check < 0) {
        info->status |= STATUS_FAILED;
        return ST_OK;
    }
    info->temperature = degrees * 1000;
    return ST_OK;
}

// A hardware-monitoring attribute: a vanished device is an absent sensor,
// whatever else the status holds. A text without a number ("abc", "NaN", an
// empty line) is a failed reading, not a cool board.
int sys_thermal_info_get__(const char *path, thermal_info_record *info)
{
    return vexa::internal::thermal_attribute_read(path, info, missing_attribute::clear_present,
                                                  no_number::failed);
}

// The file the switch-ASIC software writes: a missing file is an absent
// sensor (status 0); a text without a number a failed reading.
int switch_file_info_get(const char *path, thermal_info_record *info)
{
    return vexa::internal::thermal_attribute_read(path, info, missing_attribute::clear_status,
                                                  no_number::failed);
}

// The largest value of the core-temperature files, at least 0; a failed
// read returns its status (ST_MISSING without the coretemp driver). A file
// without a number makes the reading failed, with no temperature.
int cpu_cores_info_get(const thermal_source_row &source, thermal_info_record *info)
{
    int value = 0;
    bool all_numbers = false;
    const int rv = vexa::internal::file_read_number_max(source.paths, &value, &all_numbers);
    if (rv < 0)
        return rv;
    if (!all_numbers) {
        info->status |= STATUS_FAILED;
        return ST_OK;
    }
    info->temperature = value;
    return ST_OK;
}

} // namespace

extern "C" {

// The board's sensor set-up: each register written only when it does not
// hold the value (a failed read does not); the write's status is not
// looked at.
HUX_API int vexa_thermali_init(void)
{
    for (const board_types::sensor_setting &s : board::sensor_setup) {
        const int value = vexa_i2c_readb(s.chip.bus, s.chip.address, s.reg, 0);
        if (value != s.value)
            vexa_i2c_writeb(s.chip.bus, s.chip.address, s.reg, s.value, 0);
    }
    return ST_OK;
}

// A number that is no sensor or one that is not read is refused before the
// record is looked at; the template row (thresholds included) is copied
// over the whole record, then the source is read.
HUX_API int vexa_thermali_info_get(oid id, thermal_info_record *info)
{
    const int n = platform::object_number(id, board::thermal_count);
    const thermal_source_row &source = board::thermal_sources[static_cast<std::size_t>(n)];
    if (n == 0 || source.kind == thermal_source::none)
        return ST_INVALID;
    if (info == nullptr)
        return ST_BAD_PARAM;
    *info = board::thermals[static_cast<std::size_t>(n)];

    switch (source.kind) {
    case thermal_source::cpu_cores:
        return cpu_cores_info_get(source, info);
    case thermal_source::tmp75_word:
        return tmp75_info_get(source, info);
    case thermal_source::pec_register_pair:
        return register_pair_info_get(source, info);
    case thermal_source::switch_file:
        return switch_file_info_get(source.path, info);
    case thermal_source::hwmon_attribute:
        return sys_thermal_info_get__(source.path, info);
    case thermal_source::none:
        break;
    }
    return ST_INVALID;
}

} // extern "C"

static_assert(board::thermals.size() == board::thermal_sources.size());
static_assert(board::thermals.size() == static_cast<std::size_t>(board::thermal_count) + 1);
