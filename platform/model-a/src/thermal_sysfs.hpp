// A thermal sensor's hardware-monitoring attribute (millidegrees Celsius)
// read into its record, as every model reads its board sensors: a vanished
// device is an absent sensor, unreadable content is returned as its status.
#pragma once

#include "vexa/file.h"
#include "vexa/records.h"
#include "vexa/status.h"

namespace platform
{

// The attribute's path is printf-style. ST_OK, with the temperature stored
// or STATUS_PRESENT cleared, or the read's ST_INTERNAL.
template <typename... Args>
int sysfs_temperature_get(thermal_info_record *info, const char *fmt, Args... args)
{
    int value = 0;
    const int rv = vexa_file_read_int(&value, fmt, args...);
    if (rv == ST_MISSING) {
        info->status &= ~STATUS_PRESENT;
        return ST_OK;
    }
    if (rv < 0)
        return rv;
    info->temperature = value;
    return ST_OK;
}

} // namespace platform
