// The host's row of one switch model, made from the model's own board tables
// (platform/model-<name>/board/board/, the family's row types in
// platform/tarn/board/tarn/board_types.hpp). Only the translation unit that
// vexa_platform_model_rows() generates for each model includes it, compiled
// against that model's board headers. Everything here has internal linkage
// and holds copies of the board's values, made at compile time: nothing of
// the board's own tables is referred to at run time or emitted, so that the
// rows of several models, whose boards use the same names, sit side by side
// in one program.
#pragma once

#include "library_lookup.hpp"

#include "board/cpld.hpp"
#include "board/fan.hpp"
#include "board/module.hpp"
#include "board/ports.hpp"
#include "board/psu.hpp"
#include "board/system.hpp"
#include "board/thermal.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexa::host
{
namespace
{
namespace board_row
{

using board_types::thermal_source;

constexpr bool platform_is(std::string_view platform)
{
    return std::string_view(board::platform_name) == platform;
}

// A name of a device, joined from the board's texts.
struct Name {
    char text[48] = {};
};

constexpr Name joined(std::string_view a, std::string_view b)
{
    Name n;
    std::size_t at = 0;
    for (std::string_view part : {a, b})
        for (char c : part)
            if (at + 1 < sizeof(n.text))
                n.text[at++] = c;
    return n;
}

constexpr std::string_view description(int psu)
{
    return board::psus__[static_cast<std::size_t>(psu)].hdr.description;
}

constexpr std::size_t count(thermal_source kind)
{
    std::size_t n = 0;
    for (const board_types::thermal_source_row &row : board::thermal_sources)
        n += row.kind == kind;
    return n;
}

// Every sensor of a kind reads the same chip (one row of the dump).
constexpr bool one_chip(thermal_source kind)
{
    bool seen = false;
    board_types::i2c_location first = {};
    for (const board_types::thermal_source_row &row : board::thermal_sources) {
        if (row.kind != kind)
            continue;
        if (!seen) {
            seen = true;
            first = row.chip;
        } else if (row.chip.bus != first.bus || row.chip.address != first.address) {
            return false;
        }
    }
    return true;
}

static_assert(one_chip(thermal_source::tmp75_word) && one_chip(thermal_source::pec_register_pair),
              "a dump reads one sensor chip of each kind");

constexpr board_types::i2c_location chip_of(thermal_source kind)
{
    for (const board_types::thermal_source_row &row : board::thermal_sources)
        if (row.kind == kind)
            return row.chip;
    return {};
}

// The registers the register pairs read, in the order of the sensors.
constexpr std::size_t pairs = count(thermal_source::pec_register_pair);
constexpr std::array<uint8_t, 2 *pairs> pair_registers = [] {
    std::array<uint8_t, 2 * pairs> regs{};
    std::size_t at = 0;
    for (const board_types::thermal_source_row &row : board::thermal_sources)
        if (row.kind == thermal_source::pec_register_pair) {
            regs[at++] = row.reg;
            regs[at++] = row.check_reg;
        }
    return regs;
}();

constexpr std::size_t supplies = static_cast<std::size_t>(board::psu_count);
constexpr std::array<Name, supplies> fru_names = [] {
    std::array<Name, supplies> names{};
    for (std::size_t i = 0; i < supplies; ++i)
        names[i] = joined(description(static_cast<int>(i) + 1), " FRU EEPROM");
    return names;
}();
constexpr std::array<Name, board::psu_fans.size()> pmbus_names = [] {
    std::array<Name, board::psu_fans.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i)
        names[i] = joined(description(board::psu_fans[i].psu), "");
    return names;
}();

// The CPLDs, the system EEPROM, the sensor chips, the supplies' FRU EEPROMs
// and their PMBus devices, in this order.
constexpr std::size_t tmp75s = count(thermal_source::tmp75_word) > 0 ? 1 : 0;
constexpr std::size_t pair_chips = pairs > 0 ? 1 : 0;
constexpr std::size_t devices = 4 + tmp75s + pair_chips + supplies + board::psu_fans.size();

constexpr std::array<I2cSource, devices> i2c = [] {
    std::array<I2cSource, devices> d{};
    std::size_t at = 0;
    d[at++] = {
        "system CPLD", SourceKind::cpld, board::cpld_bus, board::sys_cpld_address, "sys", {}};
    d[at++] = {
        "master CPLD", SourceKind::cpld, board::cpld_bus, board::master_cpld_address, "master", {}};
    d[at++] = {
        "slave CPLD", SourceKind::cpld, board::cpld_bus, board::slave_cpld_address, "slave", {}};
    d[at++] = {"system EEPROM",
               SourceKind::system,
               board::system_eeprom.bus,
               board::system_eeprom.address,
               nullptr,
               {}};
    if (tmp75s != 0) {
        const board_types::i2c_location chip = chip_of(thermal_source::tmp75_word);
        d[at++] = {
            "CPU temperature sensor", SourceKind::tmp75, chip.bus, chip.address, nullptr, {}};
    }
    if (pair_chips != 0) {
        const board_types::i2c_location chip = chip_of(thermal_source::pec_register_pair);
        d[at++] = {"CPU temperature sensor chip",
                   SourceKind::sensor_chip,
                   chip.bus,
                   chip.address,
                   nullptr,
                   pair_registers};
    }
    for (std::size_t i = 0; i < supplies; ++i) {
        const board_types::i2c_location fru = board::psu_fru_i2c__[i + 1];
        d[at++] = {fru_names[i].text, SourceKind::eeprom, fru.bus, fru.address, nullptr, {}};
    }
    for (std::size_t i = 0; i < board::psu_fans.size(); ++i)
        d[at++] = {pmbus_names[i].text,
                   SourceKind::pmbus,
                   board::psu_fans[i].bus,
                   board::psu_fans[i].pmbus_address,
                   nullptr,
                   {}};
    return d;
}();

// The files of the thermal sensors, in the order of the sensors.
constexpr std::size_t file_count = [] {
    std::size_t n = 0;
    for (const board_types::thermal_source_row &row : board::thermal_sources) {
        if (row.kind == thermal_source::cpu_cores)
            for (const char *const *p = row.paths; *p != nullptr; ++p)
                ++n;
        if (row.kind == thermal_source::switch_file || row.kind == thermal_source::hwmon_attribute)
            ++n;
    }
    return n;
}();

constexpr std::array<const char *, file_count> files = [] {
    std::array<const char *, file_count> f{};
    std::size_t at = 0;
    for (const board_types::thermal_source_row &row : board::thermal_sources) {
        if (row.kind == thermal_source::cpu_cores)
            for (const char *const *p = row.paths; *p != nullptr; ++p)
                f[at++] = *p;
        if (row.kind == thermal_source::switch_file || row.kind == thermal_source::hwmon_attribute)
            f[at++] = row.path;
    }
    return f;
}();

// The optical ports, a range for each bank of the board.
constexpr std::array<PortRange, board::port_banks.size()> ports = [] {
    std::array<PortRange, board::port_banks.size()> p{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const board_types::port_bank &bank = board::port_banks[i];
        p[i] = {bank.first, bank.count,
                bank.kind == board_types::module_kind::sfp ? CageKind::sfp : CageKind::qsfp};
    }
    return p;
}();

constexpr ModelRow row(const char *name, const char *platform, const char *library)
{
    return {name, platform, library, {i2c, files}, ports};
}

} // namespace board_row
} // namespace
} // namespace vexa::host
