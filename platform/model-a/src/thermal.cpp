// Model A's thermal sensors from their four kinds of source: the CPU's
// core-temperature files, the TMP75 next to the CPU, the file the
// switch-ASIC software writes, and three hardware-monitoring attributes.
#include "vexa/thermali.h"

#include <cstdint>

#include "board/thermal.hpp"
#include "objects.hpp"
#include "thermal_reading.hpp"
#include "vexa/file.h"
#include "vexa/i2c.h"
#include "vexa/status.h"
#include "vexa/thermal_file.h"

namespace
{

// The TMP75 sends its temperature word high byte first: twelve bits of
// sixteenths of a degree in bits 15..4, two's complement.
int sensor_chip_info_get(thermal_info_record *info)
{
    const int word = vexa_i2c_readw(board::sensor_chip_bus, board::sensor_chip_address,
                                    board::sensor_chip_temperature_reg, 0);
    if (word < 0)
        return word;
    const auto swapped = static_cast<uint16_t>(((word & 0xFF) << 8) | ((word >> 8) & 0xFF));
    const int32_t sixteenths = static_cast<int16_t>(swapped) >> 4;
    info->temperature = (sixteenths * 1000) >> 4;
    return ST_OK;
}

// A hardware-monitoring attribute: a vanished device is an absent sensor.
int sys_thermal_info_get__(const char *path, thermal_info_record *info)
{
    return platform::sysfs_temperature_get(info, "%s", path);
}

} // namespace

extern "C" {

HUX_API int vexa_thermali_init(void)
{
    // Twelve-bit resolution; written only when the chip does not have it.
    const int config = vexa_i2c_readb(board::sensor_chip_bus, board::sensor_chip_address,
                                      board::sensor_chip_config_reg, 0);
    if (config != board::sensor_chip_config)
        vexa_i2c_writeb(board::sensor_chip_bus, board::sensor_chip_address,
                        board::sensor_chip_config_reg, board::sensor_chip_config, 0);
    return ST_OK;
}

HUX_API int vexa_thermali_info_get(oid id, thermal_info_record *info)
{
    int status = ST_OK;
    const board::thermal_source_row *row = platform::thermal_reading_start(
        id, info, board::thermals__, board::thermal_sources, status);
    if (row == nullptr)
        return status;
    const board::thermal_source_row &source = *row;

    switch (source.kind) {
    case board::thermal_source::cpu_cores: {
        int value = 0;
        const int rv = vexa_file_read_int_max(&value, board::cpu_core_files);
        if (rv < 0)
            return rv;
        info->temperature = value;
        return ST_OK;
    }
    case board::thermal_source::sensor_chip:
        return sensor_chip_info_get(info);
    case board::thermal_source::switch_file:
        return vexalib_thermal_read_file(source.path, info);
    case board::thermal_source::sysfs_sensor:
        return sys_thermal_info_get__(source.path, info);
    case board::thermal_source::none:
        break;
    }
    return ST_INVALID;
}

} // extern "C"
