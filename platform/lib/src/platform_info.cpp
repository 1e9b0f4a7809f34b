// Display of the platform's version record: indented text and JSON.
#include "hux/printf.h"
#include "vexa/platform_info.h"
#include "zub/zub.h"

namespace
{

// One JSON member: the key, then the quoted text or null, then sep.
void json_member(hux_pvs *pvs, const char *key, const char *value, const char *sep)
{
    hux_printf(pvs, "    \"%s\" : ", key);
    if (value != nullptr)
        hux_printf(pvs, "\"%s\"%s\n", value, sep);
    else
        hux_printf(pvs, "null%s\n", sep);
}

} // namespace

extern "C" {

HUX_API void vexa_platform_info_show(const platform_info_record *info, hux_pvs *pvs)
{
    zub_object zub;
    zub_init(&zub, pvs);
    if (info->cpld_versions)
        zub_iprintf(&zub, "CPLD Versions: %s", info->cpld_versions);
    if (info->other_versions)
        zub_iprintf(&zub, "Other Versions: %s", info->other_versions);
}

HUX_API void vexa_platform_info_show_json(const platform_info_record *info, hux_pvs *pvs)
{
    hux_printf(pvs, "{\n");
    json_member(pvs, "CPLD Versions", info->cpld_versions, ",");
    json_member(pvs, "Other Versions", info->other_versions, "");
    hux_printf(pvs, "}\n");
}

} // extern "C"
