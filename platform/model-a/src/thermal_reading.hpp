// What every model's thermal reader shares: the start of a reading (the
// sensor's number, its source row and its template row over the record)
// and a hardware-monitoring attribute (millidegrees Celsius) read into the
// record. The sources themselves are each model's own (board/thermal.hpp).
#pragma once

#include <array>
#include <cstddef>

#include "objects.hpp"
#include "vexa/file.h"
#include "vexa/records.h"
#include "vexa/status.h"

namespace platform
{

// The source row of the sensor the identifier names, with its template row
// copied over the whole record; null, with `status` set, when the number is
// no sensor or one that is not read (ST_INVALID) or there is no record
// (ST_BAD_PARAM). A source row's `kind` has the value `none` for a number
// that is refused.
template <typename Source, std::size_t N>
const Source *thermal_reading_start(oid id, thermal_info_record *info,
                                    const std::array<thermal_info_record, N> &templates,
                                    const std::array<Source, N> &sources, int &status)
{
    const int n = object_number(id, static_cast<int>(N) - 1);
    const Source &source = sources[static_cast<std::size_t>(n)];
    if (n == 0 || source.kind == decltype(source.kind)::none) {
        status = ST_INVALID;
        return nullptr;
    }
    if (info == nullptr) {
        status = ST_BAD_PARAM;
        return nullptr;
    }
    *info = templates[static_cast<std::size_t>(n)];
    return &source;
}

// The attribute's path is printf-style. ST_OK, with the temperature stored
// or, for a vanished device, STATUS_PRESENT cleared; or the read's
// ST_INTERNAL.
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
