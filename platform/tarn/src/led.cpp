// Front-panel LEDs: bit fields of master-CPLD registers, translated to and
// from LED modes by the one table maps__, in both directions.
#include "vexa/ledi.h"

#include "board/led.hpp"
#include "objects.hpp"
#include "vexa/cpld.h"
#include "vexa/status.h"

namespace
{

// The LED's entry when the identifier names an LED, else null.
const led_map_entry *entry_of(oid id, int *n)
{
    *n = static_cast<int>(OID_NUMBER_GET(id));
    if (!led_id_valid(static_cast<led_id>(*n)) || *n > board::led_count)
        return nullptr;
    return &maps__[*n];
}

} // namespace

extern "C" {

HUX_API int vexa_ledi_info_get(oid id, led_info_record *info)
{
    int n = 0;
    const led_map_entry *e = entry_of(id, &n);
    if (e == nullptr)
        return ST_INVALID;
    if (info == nullptr)
        return ST_BAD_PARAM;
    *info = board::leds__[static_cast<std::size_t>(n)];
    const int value = master_cpld_read(static_cast<int>(e->reg));
    if (value < 0)
        return ST_INTERNAL;
    const uint32_t field = static_cast<uint32_t>(value) & e->mask;
    for (uint32_t i = 0; i < e->count; ++i) {
        if (e->pairs[i].value == field) {
            info->mode = e->pairs[i].mode;
            return ST_OK;
        }
    }
    // A pattern that is no mode of this LED.
    return ST_INTERNAL;
}

HUX_API int vexa_ledi_mode_set(oid id, int mode)
{
    int n = 0;
    const led_map_entry *e = entry_of(id, &n);
    if (e == nullptr)
        return ST_INVALID;
    for (uint32_t i = 0; i < e->count; ++i) {
        if (static_cast<int>(e->pairs[i].mode) == mode) {
            // Only the LED's bits change; the rest is written back as read,
            // and nothing is written after a failed read.
            return master_cpld_modify(static_cast<int>(e->reg), static_cast<uint8_t>(~e->mask),
                                      static_cast<uint8_t>(e->pairs[i].value));
        }
    }
    return ST_INVALID;
}

HUX_API int vexa_ledi_init(void)
{
    for (const board_types::led_setting &s : board::led_start_up)
        vexa_ledi_mode_set(OID_MAKE(OID_TYPE_LED, s.led), s.mode);
    return ST_OK;
}

} // extern "C"
