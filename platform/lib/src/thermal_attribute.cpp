// A thermal sensor's sysfs attribute read into its information record.
#include "vexa/thermal_attribute.h"

#include "vexa/file.h"
#include "vexa/internal/thermal_attribute.hpp"
#include "vexa/status.h"

namespace vexa::internal
{

int thermal_attribute_read(const char *path, thermal_info_record *info, missing_attribute missing)
{
    // The path is a file name, not a format: a '%' in it stays a '%'.
    const int rv = vexa_file_read_int(&info->temperature, "%s", path);
    if (rv == ST_MISSING) {
        if (missing == missing_attribute::clear_status)
            info->status = 0;
        else
            info->status &= ~STATUS_PRESENT;
        return ST_OK;
    }
    if (rv < 0)
        return ST_INTERNAL;
    info->status |= STATUS_PRESENT;
    return ST_OK;
}

} // namespace vexa::internal

extern "C" HUX_API int vexalib_thermal_read_file(const char *path, thermal_info_record *info)
{
    return vexa::internal::thermal_attribute_read(path, info,
                                                  vexa::internal::missing_attribute::clear_status);
}
