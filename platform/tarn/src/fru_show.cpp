// Diagnostic display of FRU records, one line per field after a prefix.
#include "board/fru.hpp"

#include "hux/printf.h"
#include "vexa/status.h"

namespace
{

const char *prefix_text(const char *prefix)
{
    return prefix != nullptr ? prefix : "";
}

} // namespace

extern "C" {

HUX_API void fru_mfg_info_show(hux_pvs *pvs, const fru_mfg_info *info, const char *prefix)
{
    if (pvs == nullptr || info == nullptr)
        return;
    const char *p = prefix_text(prefix);
    hux_printf(pvs, "%sCountry: %s\n", p, info->country);
    hux_printf(pvs, "%sTarn PN: %s\n", p, info->vendor_pn);
    hux_printf(pvs, "%sMFG ID: %s\n", p, info->mfg_id);
    hux_printf(pvs, "%sDate Code: 0x%x 0x%x 0x%x\n", p, info->date_code[0], info->date_code[1],
               info->date_code[2]);
    hux_printf(pvs, "%sSerial: %s\n", p, info->serial);
    hux_printf(pvs, "%sPPID Rev: %s\n", p, info->ppid_rev);
    hux_printf(pvs, "%sService Tag: %s\n", p, info->service_tag);
    hux_printf(pvs, "%sPart Number: %s\n", p, info->part_number);
    hux_printf(pvs, "%sPart Number Rev: %s\n", p, info->part_number_rev);
    hux_printf(pvs, "%sMFG Test: 0x%x 0x%x\n", p, info->mfg_test[0], info->mfg_test[1]);
}

HUX_API void fru_fan_show(hux_pvs *pvs, const fru_fan_info *info, const char *prefix)
{
    if (pvs == nullptr || info == nullptr)
        return;
    const char *p = prefix_text(prefix);
    fru_mfg_info_show(pvs, &info->mfg, p);
    hux_printf(pvs, "%sNum Fans: %d\n", p, info->num_fans);
    hux_printf(pvs, "%sFan Type: %d\n", p, info->fan_type);
    hux_printf(pvs, "%sFab: 0x%x 0x%x\n", p, info->fab[0], info->fab[1]);
}

HUX_API void fru_psu_show(hux_pvs *pvs, const fru_psu_info *info, const char *prefix)
{
    if (pvs == nullptr || info == nullptr)
        return;
    const char *p = prefix_text(prefix);
    fru_mfg_info_show(pvs, &info->mfg, p);
    hux_printf(pvs, "%sPSU Type: %d\n", p, info->psu_type);
    hux_printf(pvs, "%sFab: 0x%x 0x%x\n", p, info->fab[0], info->fab[1]);
}

HUX_API int fru_mfg_info_show_file(hux_pvs *pvs, const char *path, const char *prefix)
{
    if (pvs == nullptr || path == nullptr)
        return ST_BAD_PARAM;
    uint8_t image[FRU_EEPROM_SIZE] = {};
    int len = 0;
    // The path is a file name, not a format.
    const int rv = vexa_file_read(image, FRU_EEPROM_SIZE, &len, "%s", path);
    if (rv < 0) {
        hux_printf(pvs, "Failed to open file '%s': %d", path, rv);
        return rv;
    }
    fru_mfg_info info;
    fru_mfg_info_parse(image, &info);
    fru_mfg_info_show(pvs, &info, prefix);
    return ST_OK;
}

HUX_API int fru_fan_show_file(hux_pvs *pvs, const char *path, const char *prefix)
{
    if (pvs == nullptr || path == nullptr)
        return ST_BAD_PARAM;
    fru_fan_info info;
    const int rv = fru_fan_parse_file(&info, "%s", path);
    if (rv == ST_OK)
        fru_fan_show(pvs, &info, prefix);
    return rv;
}

HUX_API int fru_psu_show_file(hux_pvs *pvs, const char *path, const char *prefix)
{
    if (pvs == nullptr || path == nullptr)
        return ST_BAD_PARAM;
    fru_psu_info info;
    const int rv = fru_psu_parse_file(&info, "%s", path);
    if (rv == ST_OK)
        fru_psu_show(pvs, &info, prefix);
    return rv;
}

HUX_API int fru_psu_show_i2c(hux_pvs *pvs, int bus, uint8_t address, const char *prefix)
{
    if (pvs == nullptr)
        return ST_BAD_PARAM;
    fru_psu_info info;
    const int rv = fru_psu_parse_i2c(&info, bus, address);
    if (rv == ST_OK)
        fru_psu_show(pvs, &info, prefix);
    return rv;
}

} // extern "C"
