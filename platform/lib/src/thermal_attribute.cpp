// A thermal sensor's sysfs attribute read into its information record.
#include "vexa/thermal_attribute.h"

#include "vexa/internal/file_number.hpp"
#include "vexa/internal/thermal_attribute.hpp"
#include "vexa/status.h"

namespace vexa::internal
{

int thermal_attribute_read(const char *path, thermal_info_record *info, missing_attribute missing,
                           no_number garbage)
{
    int value = 0;
    bool has_number = false;
    const int rv = file_read_number(path, &value, &has_number);
    if (rv == ST_OK && !has_number && garbage == no_number::failed) {
        info->status |= STATUS_PRESENT | STATUS_FAILED;
        return ST_OK;
    }
    if (rv == ST_OK)
        info->temperature = value;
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
