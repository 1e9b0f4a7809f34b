// Shapes of the hardware tables that each model's board/ headers fill in.
// The family's behaviour (platform/tarn/src) walks them; a model differs
// from another only in the values of its rows and parameters, and every
// model's board has every table (an empty one where the model has nothing
// of the kind).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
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

// The two CPLDs that hold the LED, fan, power-supply and port registers.
enum class cpld : uint8_t { master, slave };

// One CPLD register written whole at start-up (its result is not looked at).
struct cpld_write_row {
    cpld chip;
    uint8_t reg;
    uint8_t value;
};

// A fan tray: its two fans, the master-CPLD register and bit that read 1
// while the tray is absent. Its FRU device is sys_fan_fru_devices__[tray].
struct fan_tray_row {
    std::array<int, 2> fans;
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

// How LED management decides a status LED's mode.
enum class led_rule : uint8_t {
    power_supplies, // blinking yellow while a supply that answered is absent or failed, else green
    fan_tray,       // yellow while a fan of the tray is not working, else green
    fans_summary,   // blinking yellow when a tray row before it counted a fan not working
};

// One status LED that LED management sets, in the order of the rows: its
// rule and the objects the rule reads (the supplies, or the tray's fans;
// none for a summary).
struct status_led_row {
    int led;
    led_rule rule;
    std::span<const int> inputs;
};

// Where a thermal sensor's temperature comes from.
enum class thermal_source : uint8_t {
    none,              // the sensor number is refused
    cpu_cores,         // the largest of the core-temperature files `paths`
    tmp75_word,        // register `reg` of the TMP75 `chip`: a word, high byte first, twelve bits
    pec_register_pair, // registers `reg` (whole degrees) and `check_reg` of `chip`, with PEC
    switch_file,       // the file `path` the switch-ASIC software writes
    hwmon_attribute,   // the hardware-monitoring attribute `path` (millidegrees)
};

// A thermal sensor's source; the members its kind does not name are unset.
struct thermal_source_row {
    thermal_source kind = thermal_source::none;
    const char *path = nullptr;
    const char *const *paths = nullptr; // ended by a null entry
    i2c_location chip = {};
    uint8_t reg = 0;
    uint8_t check_reg = 0;
};

// A register of a sensor chip set at start-up: read first, written only
// when it does not hold the value (the write's result is not looked at).
struct sensor_setting {
    i2c_location chip;
    uint8_t reg;
    uint8_t value;
};

// ---- optical-module ports

enum class module_kind : uint8_t { sfp, qsfp };

// How a bank's select register routes one module's I2C interface to the bus.
enum class select_style : uint8_t {
    bit_low,       // NOT(1 << bit) AND 0xFF: the port's bit 0 (selected), every other bit 1
    port_plus_one, // the port number + 1 (a multiplexer whose value 0 selects nothing)
};

// A register a bank does not have.
inline constexpr int16_t no_reg = -1;

// A run of ports: port p is bit p - first of each signal register.
struct port_bank {
    int first;
    int count;
    module_kind kind;
    cpld signals;       // the CPLD of the signal registers below
    int16_t presence;   // 1 = module absent
    int16_t reset;      // 0 = module held in reset
    int16_t lp_mode;    // 1 = low-power mode
    int16_t tx_disable; // 1 = transmitter disabled
    int16_t rx_los;     // 1 = receiver loss of signal
    int16_t tx_fault;   // 1 = transmitter fault
    cpld select_cpld;
    int16_t select;
    select_style style;
    int bus; // the I2C bus of the bank's modules

    constexpr bool holds(int port) const { return port >= first && port < first + count; }
    constexpr int bit(int port) const { return port - first; }
};

// One write of the deselection of every module, and the module bus whose
// routing it sets.
struct deselect_write {
    cpld chip;
    uint8_t reg;
    uint8_t value;
    int bus;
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
