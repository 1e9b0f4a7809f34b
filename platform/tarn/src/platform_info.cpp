// The CPLD versions text of the core's platform information.
#include "vexa/platform_info.h"

#include <cstdio>

#include "board/system.hpp"
#include "hux/memory.h"
#include "hux/printf.h"
#include "vexa/cpld.h"
#include "vexa/status.h"

namespace
{

// A revision is the low four bits of the register; a read that failed
// shows as "?" rather than as bits of its status.
struct revision_text {
    explicit revision_text(int value)
    {
        if (value < 0)
            std::snprintf(text, sizeof(text), "?");
        else
            std::snprintf(text, sizeof(text), "%d", value & 0x0F);
    }
    char text[4];
};

} // namespace

extern "C" {

HUX_API int vexa_sysi_platform_info_get(platform_info_record *info)
{
    if (info == nullptr)
        return ST_BAD_PARAM;
    // Read in this order: system, master, slave.
    const revision_text sys(sys_cpld_read(board::sys_cpld_revision_reg));
    const revision_text master(master_cpld_read(board::master_cpld_revision_reg));
    const revision_text slave(slave_cpld_read(board::slave_cpld_revision_reg));
    info->cpld_versions = hux_fstrdup("%s.%s.%s", sys.text, master.text, slave.text);
    return ST_OK;
}

HUX_API void vexa_sysi_platform_info_free(platform_info_record *info)
{
    if (info == nullptr)
        return;
    hux_free(info->cpld_versions);
    info->cpld_versions = nullptr;
}

} // extern "C"
