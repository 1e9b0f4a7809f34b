// Shapes of the hardware tables that each model's board/ headers fill in.
// The behaviour in this directory walks them; a model differs from another
// only in the values of its rows and parameters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "vexa/ledi.h"
#include "vexa/records.h"

namespace board_types
{

// How an EEPROM is read over I2C: in 32-byte I2C block transactions, or one
// byte-data transaction per byte on buses that offer no block reads.
enum class eeprom_read { block, bytewise };

// A device on an I2C bus.
struct i2c_location {
    int bus;
    uint8_t address;
};

// A fan tray: its two fans, the master-CPLD register and bit that read 1
// while the tray is absent. Its FRU device is sys_fan_fru_devices__[tray].
struct fan_tray_row {
    int fans[2];
    int presence_reg;
    uint8_t absent_bit;
};

// The fan of a power supply, driven over PMBus.
struct psu_fan_row {
    int fan;
    int psu;
    int bus;
    uint8_t pmbus_address;
};

// A row of the power-supply fan duty table: requests of at least the
// threshold get the duty.
struct duty_row {
    int threshold_rpm;
    int duty_percent;
};

// A power supply's bits in the master CPLD's power-supply status register,
// each set while the supply is absent or its power is not good.
struct psu_status_bits {
    uint8_t absent_bit;
    uint8_t power_bad_bit;
};

// One LED set to one mode (start-up order).
struct led_setting {
    int led;
    int mode;
};

// A thermal level: temperatures from..to (millidegrees, unsigned, both
// inclusive) and the speeds of the chassis and the power-supply fans.
struct thermal_level_row {
    uint32_t from_mdeg;
    uint32_t to_mdeg;
    int chassis_fan_rpm;
    int psu_fan_rpm;
};

// A fan tray's LED and the two fans it shows.
struct tray_led_row {
    int led;
    int fans[2];
};

// The status LEDs that LED management drives: the power LED from the power
// supplies, each tray's LED from its fans, the fan LED (and, where the
// model has one, the health LED) from all trays together. 0: no such LED.
struct status_led_rule {
    int power_led;
    std::array<tray_led_row, 3> trays;
    int fan_led;
    int health_led;
};

// An object header as the template rows carry it.
constexpr oid_header object_header(oid id, std::string_view description,
                                   std::initializer_list<oid> children = {})
{
    oid_header h{};
    h.id = id;
    for (std::size_t i = 0; i < description.size() && i + 1 < sizeof(h.description); ++i)
        h.description[i] = description[i];
    std::size_t slot = 0;
    for (oid child : children)
        if (slot < OID_CHILDREN_MAX)
            h.children[slot++] = child;
    return h;
}

// Template rows of the information records, as every model's tables
// carry them (row 0 of each table is the empty record).
constexpr fan_info_record fan_row(int n, std::string_view description)
{
    fan_info_record r{};
    r.hdr = object_header(OID_MAKE(OID_TYPE_FAN, n), description);
    r.status = STATUS_PRESENT;
    return r;
}

// A power supply lists its fan as its child; status, caps, model and
// serial are filled by the reading.
constexpr psu_info_record psu_row(int n, std::string_view description, int fan)
{
    psu_info_record r{};
    r.hdr = object_header(OID_MAKE(OID_TYPE_PSU, n), description, {OID_MAKE(OID_TYPE_FAN, fan)});
    return r;
}

// caps: bit m for every mode m the LED can show.
constexpr led_info_record led_row(int n, std::string_view description, uint32_t caps)
{
    led_info_record r{};
    r.hdr = object_header(OID_MAKE(OID_TYPE_LED, n), description);
    r.status = STATUS_PRESENT;
    r.caps = caps;
    return r;
}

// Thresholds in millidegrees Celsius.
struct thresholds {
    int32_t first, second, third;
};

constexpr thermal_info_record thermal_row(int n, std::string_view description, uint32_t status,
                                          uint32_t caps, thresholds t)
{
    thermal_info_record r{};
    r.hdr = object_header(OID_MAKE(OID_TYPE_THERMAL, n), description);
    r.status = status;
    r.caps = caps;
    r.threshold_1 = t.first;
    r.threshold_2 = t.second;
    r.threshold_3 = t.third;
    return r;
}

// Bit m of the mode word for every LED mode m.
constexpr uint32_t led_modes(std::initializer_list<int> modes)
{
    uint32_t caps = 0;
    for (int m : modes)
        caps |= LED_MODE_CAP(m);
    return caps;
}

// An LED register table against the LED template rows: each LED's
// capabilities are the modes of its pairs, every field value lies inside
// its mask, and no entry uses more pairs than it has.
template <std::size_t N>
constexpr bool led_maps_match(const led_map_entry *maps, const std::array<led_info_record, N> &leds)
{
    for (std::size_t n = 1; n < N; ++n) {
        const led_map_entry &e = maps[n];
        if (e.count > LED_MAP_PAIRS_MAX)
            return false;
        uint32_t caps = 0;
        for (uint32_t i = 0; i < e.count; ++i) {
            caps |= LED_MODE_CAP(e.pairs[i].mode);
            if ((e.pairs[i].value & ~e.mask) != 0)
                return false;
        }
        if (caps != leds[n].caps)
            return false;
    }
    return true;
}

} // namespace board_types
