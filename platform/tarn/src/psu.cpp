// Power supplies: presence and power-good from the master CPLD, identity
// and kind from the supply's FRU EEPROM.
#include "vexa/psui.h"

#include "board/fru.hpp"
#include "board/psu.hpp"
#include "hux/memory.h"
#include "objects.hpp"
#include "vexa/cpld.h"
#include "vexa/status.h"

extern "C" {

HUX_API int vexa_psui_init(void)
{
    return ST_OK;
}

HUX_API int psu_fru_get(psu_info_record *info, int psu)
{
    if (psu < 1 || psu > board::psu_count)
        return 0;
    const board_types::i2c_location fru_at = board::psu_fru_i2c__[static_cast<std::size_t>(psu)];
    fru_psu_info fru;
    if (fru_psu_parse_i2c(&fru, fru_at.bus, fru_at.address) != ST_OK)
        return 0;
    if (info != nullptr) {
        if (fru.psu_type == 1 || fru.psu_type == 2)
            info->caps |= PSU_CAPS_KIND_A;
        else if (fru.psu_type == 3 || fru.psu_type == 4)
            info->caps |= PSU_CAPS_KIND_B;
        hux_strlcpy(info->model, fru.mfg.part_number, sizeof(info->model));
        hux_strlcpy(info->serial, fru.mfg.serial, sizeof(info->serial));
    }
    return fru.psu_type;
}

HUX_API int vexa_psui_info_get(oid id, psu_info_record *info)
{
    // Number 0 and numbers past the table are no supply: nothing is read.
    const int n = platform::object_number(id, board::psu_count);
    if (n == 0)
        return ST_INVALID;
    if (info == nullptr)
        return ST_BAD_PARAM;
    const int status = master_cpld_read(board::psu_status_reg);
    *info = board::psus__[static_cast<std::size_t>(n)];
    // A status register that cannot be read shows no supply.
    if (status < 0)
        return ST_OK;
    const board_types::psu_status_bits bits = board::psu_status_bits[static_cast<std::size_t>(n)];
    info->status |= STATUS_PRESENT;
    if ((status & bits.absent_bit) != 0)
        info->status &= ~STATUS_PRESENT;
    else if ((status & bits.power_bad_bit) != 0)
        info->status |= STATUS_FAILED;
    else
        psu_fru_get(info, n);
    return ST_OK;
}

} // extern "C"
