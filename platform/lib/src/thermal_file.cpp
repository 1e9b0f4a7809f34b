// A thermal sensor's sysfs attribute read into its information record.
#include "vexa/file.h"
#include "vexa/thermal_file.h"
#include "vexa/status.h"

extern "C" HUX_API int vexalib_thermal_read_file(const char *path, thermal_info_record *info)
{
    // The path is a file name, not a format: a '%' in it stays a '%'.
    int rv = vexa_file_read_int(&info->temperature, "%s", path);
    if (rv == ST_MISSING) {
        info->status = 0;
        return ST_OK;
    }
    if (rv < 0)
        return ST_INTERNAL;
    info->status |= STATUS_PRESENT;
    return ST_OK;
}
