// Model B's thermal sensors from their three kinds of source: register
// pairs of the sensor chip on bus 10, the file the switch-ASIC software
// writes, and three hardware-monitoring devices.
#include "vexa/thermali.h"

#include "board/thermal.hpp"
#include "objects.hpp"
#include "thermal_reading.hpp"
#include "vexa/i2c.h"
#include "vexa/status.h"
#include "vexa/thermal_file.h"

namespace
{

// Both registers of the pair are read; the second only shows that the chip
// answers. A failed read marks the sensor failed, with no temperature.
int sensor_chip_info_get(const board::thermal_source_row &source, thermal_info_record *info)
{
    const int degrees = vexa_i2c_readb(board::sensor_chip_bus, board::sensor_chip_address,
                                       source.temperature_reg, I2C_OPT_PEC);
    const int check = vexa_i2c_readb(board::sensor_chip_bus, board::sensor_chip_address,
                                     source.check_reg, I2C_OPT_PEC);
    if (degrees < 0 || check < 0) {
        info->status |= STATUS_FAILED;
        return ST_OK;
    }
    info->temperature = degrees * 1000;
    return ST_OK;
}

// A hardware-monitoring device: its temp1_input; a vanished device is an
// absent sensor.
int sys_thermal_info_get__(const char *device, thermal_info_record *info)
{
    return platform::sysfs_temperature_get(info, "%s/temp1_input", device);
}

} // namespace

extern "C" {

// Nothing to prepare: the sensor chip needs no configuration.
HUX_API int vexa_thermali_init(void)
{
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
    case board::thermal_source::sensor_chip:
        return sensor_chip_info_get(source, info);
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
