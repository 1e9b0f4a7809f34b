// Fans: the interface and the chassis fans, read and driven through the
// sysfs attributes of their fan controllers; tray presence from the master
// CPLD, tray identity from the tray's FRU EEPROM. The power-supply fans are
// psu_fan.cpp's.
#include "vexa/fani.h"

#include <cstdint>

#include "board/fan.hpp"
#include "board/fru.hpp"
#include "fan_speed.hpp"
#include "hux/memory.h"
#include "objects.hpp"
#include "vexa/cpld.h"
#include "vexa/file.h"
#include "vexa/status.h"

namespace
{

// Index of the tray that holds chassis fan n, or -1 when n is no chassis fan.
int tray_of(int n)
{
    for (std::size_t t = 0; t < board::fan_trays.size(); ++t)
        for (int fan : board::fan_trays[t].fans)
            if (fan == n)
                return static_cast<int>(t);
    return -1;
}

// The fan of a power supply, or null when n is no power-supply fan.
const board_types::psu_fan_row *psu_fan_of(int n)
{
    for (const auto &row : board::psu_fans)
        if (row.fan == n)
            return &row;
    return nullptr;
}

// Type bits and identity from the tray's FRU EEPROM; a tray whose EEPROM
// cannot be read or parsed leaves them unset.
void fru_fan_data__(std::size_t tray, fan_info_record *info)
{
    fru_fan_info fru;
    if (fru_fan_parse_file(&fru, "%s/%s/eeprom", board::sysfs_i2c_devices,
                           sys_fan_fru_devices__[tray]) != ST_OK)
        return;
    if (fru.fan_type == 1) {
        info->status |= FAN_STATUS_TYPE_1;
        info->caps |= FAN_CAPS_TYPE_1;
    } else if (fru.fan_type == 2) {
        info->status |= FAN_STATUS_TYPE_2;
        info->caps |= FAN_CAPS_TYPE_2;
    }
    hux_strlcpy(info->model, fru.mfg.part_number, sizeof(info->model));
    hux_strlcpy(info->serial, fru.mfg.serial, sizeof(info->serial));
}

// A chassis fan's attribute as an integer.
int read_attribute(const char *device, const char *attribute, int *value)
{
    return vexa_file_read_int(value, "%s/%s/%s", board::sysfs_i2c_devices, device, attribute);
}

int chassis_fan_info_get(int n, std::size_t index, fan_info_record *info)
{
    const board_types::fan_tray_row &tray = board::fan_trays[index];
    // A tray whose presence cannot be read is reported absent because the
    // read failed, whatever bits the failure code has.
    const int presence = master_cpld_read(tray.presence_reg);
    if (presence < 0 || (presence & tray.absent_bit) != 0) {
        info->status &= ~STATUS_PRESENT;
        return ST_OK;
    }
    fru_fan_data__(index, info);
    return sys_fan_info_get__(n, info);
}

} // namespace

extern "C" {

HUX_API int vexa_fani_init(void)
{
    return ST_OK;
}

HUX_API int sys_fan_info_get__(int fan, fan_info_record *info)
{
    if (tray_of(fan) < 0)
        return ST_INVALID;
    if (info == nullptr)
        return ST_BAD_PARAM;
    const sys_fan_device_record &dev = sys_fan_devices__[fan];

    int rpm = 0;
    int rv = read_attribute(dev.device, dev.speed, &rpm);
    if (rv == ST_MISSING) {
        info->status &= ~STATUS_PRESENT;
        return ST_OK;
    }
    if (rv < 0)
        return rv;
    info->rpm = rpm;

    int alarm = 0;
    rv = read_attribute(dev.device, dev.alarm, &alarm);
    if (rv == ST_MISSING)
        alarm = 0;
    else if (rv < 0)
        return rv;

    if (alarm != 0 || info->rpm <= board::sys_fan_rpm_failed) {
        info->status |= STATUS_FAILED;
        info->rpm = 0;
    }
    info->caps |= FAN_CAPS_PERCENTAGE;
    info->percentage = platform::percentage(info->rpm, board::sys_fan_rpm_max);
    return ST_OK;
}

HUX_API int sys_fan_target_set__(int fan, int rpm)
{
    if (tray_of(fan) < 0)
        return ST_INVALID;
    const sys_fan_device_record &dev = sys_fan_devices__[fan];
    // Written unchanged: the fan controller takes any target.
    return vexa_file_write_int(rpm, "%s/%s/%s", board::sysfs_i2c_devices, dev.device, dev.target);
}

HUX_API int vexa_fani_info_get(oid id, fan_info_record *info)
{
    const int n = platform::object_number(id, board::fan_count);
    if (n == 0)
        return ST_INVALID;
    if (info == nullptr)
        return ST_BAD_PARAM;
    *info = fans__[n];
    info->caps |= FAN_CAPS_RPM;

    if (const int tray = tray_of(n); tray >= 0)
        return chassis_fan_info_get(n, static_cast<std::size_t>(tray), info);
    if (const auto *psu_fan = psu_fan_of(n))
        return psu_fan_info_get__(OID_MAKE(OID_TYPE_PSU, psu_fan->psu), psu_fan->bus,
                                  psu_fan->pmbus_address, info);
    return ST_INVALID;
}

HUX_API int vexa_fani_rpm_set(oid id, int rpm)
{
    const int n = platform::object_number(id, board::fan_count);
    if (n == 0)
        return ST_INVALID;
    if (tray_of(n) >= 0)
        return sys_fan_target_set__(n, rpm);
    if (const auto *psu_fan = psu_fan_of(n))
        return psu_fan_target_set__(OID_MAKE(OID_TYPE_PSU, psu_fan->psu), rpm);
    return ST_INVALID;
}

} // extern "C"
