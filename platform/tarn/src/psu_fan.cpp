// The fans of the power supplies, over PMBus with packet error checking:
// READ_FAN_SPEED_1 in LINEAR11, FAN_COMMAND_1 as a duty in percent. A fan
// shares its supply's presence and health.
#include "vexa/fani.h"

#include "board/fan.hpp"
#include "board/psu.hpp"
#include "fan_speed.hpp"
#include "objects.hpp"
#include "vexa/i2c.h"
#include "vexa/psui.h"
#include "vexa/status.h"

namespace
{

constexpr uint8_t pmbus_fan_command_1 = 0x3B;
constexpr uint8_t pmbus_read_fan_speed_1 = 0x90;

// object_number() gives 0 for an identifier outside the supplies; the test of n keeps such a
// number from matching a row.
const board_types::psu_fan_row *fan_of_psu(oid psu)
{
    const int n = platform::object_number(psu, board::psu_count);
    for (const auto &row : board::psu_fans)
        if (n != 0 && row.psu == n)
            return &row;
    return nullptr;
}

} // namespace

extern "C" {

HUX_API int fan_decode_linear11(int word)
{
    return platform::linear11(word).value_or(-1);
}

HUX_API int psu_fan_info_get__(oid psu, int bus, uint8_t address, fan_info_record *info)
{
    if (info == nullptr)
        return ST_BAD_PARAM;
    psu_info_record supply;
    const int rv = vexa_psui_info_get(psu, &supply);
    if (rv < 0)
        return rv;
    // An absent supply is a valid answer, not an error: the call ends before any access to the
    // fan, and the record's speed fields stay as the caller passed them.
    if ((supply.status & STATUS_PRESENT) == 0) {
        info->status &= ~STATUS_PRESENT;
        return ST_OK;
    }
    if ((supply.status & STATUS_FAILED) != 0) {
        // Assigned rather than merged, so other status bits already in the caller's record are
        // dropped here, unlike on the other paths.
        info->status = STATUS_PRESENT | STATUS_FAILED;
        return ST_OK;
    }

    info->status |= STATUS_PRESENT;
    const int word = vexa_i2c_readw(bus, address, pmbus_read_fan_speed_1, I2C_OPT_PEC);
    // A speed the record cannot hold is a failed reading too.
    const std::optional<int> rpm = word < 0 ? std::nullopt : platform::linear11(word);
    if (!rpm) {
        // A failed reading does not end the call: the type is still looked up and the result is
        // ST_OK, so callers must look at the status bits.
        info->status |= STATUS_FAILED;
    } else {
        info->rpm = *rpm;
        info->caps |= FAN_CAPS_PERCENTAGE;
        info->percentage = platform::percentage(*rpm, board::psu_fan_rpm_max);
    }

    // With a null record psu_fru_get() only returns the type. It gives 0 when the EEPROM cannot be
    // parsed, and then neither branch below adds a bit. Type 3, for example, gets the TYPE_1 bits
    // here.
    const int type = psu_fru_get(nullptr, static_cast<int>(OID_NUMBER_GET(psu)));
    if (type == 1 || type == 3) {
        info->caps |= FAN_CAPS_TYPE_1;
        info->status |= FAN_STATUS_TYPE_1;
    } else if (type == 2 || type == 4) {
        info->caps |= FAN_CAPS_TYPE_2;
        info->status |= FAN_STATUS_TYPE_2;
    }
    return ST_OK;
}

HUX_API int psu_fan_target_set__(oid psu, int rpm)
{
    const board_types::psu_fan_row *fan = fan_of_psu(psu);
    if (fan == nullptr || rpm < 0)
        return ST_INVALID;
    // A speed for which the table yields no duty is refused before anything is written to the
    // supply.
    const std::optional<int> duty = platform::duty_for(board::psu_rpm_table__, rpm);
    if (!duty)
        return ST_INVALID;
    const int rv = vexa_i2c_writew(fan->bus, fan->pmbus_address, pmbus_fan_command_1,
                                   static_cast<uint16_t>(*duty), I2C_OPT_PEC);
    return rv < 0 ? ST_INTERNAL : ST_OK;
}

} // extern "C"
