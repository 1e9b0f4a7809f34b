// Where each platform keeps the raw state that its driver library reads and
// does not name in its exported tables: the I2C devices (CPLDs, system
// EEPROM, sensor chip, power supplies) and the files of the thermal sensors.
// "dump" records these besides what the library's own tables name (the fan
// controllers' attributes, the fan trays' FRU EEPROMs, the module memories).
// One table per platform, one row per device, as the boards wire them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vexa::tool
{

enum class SourceKind {
    cpld,        // a CPLD: the registers its library's register table names
    eeprom,      // a 256-byte EEPROM read one byte-data transaction per byte
    system,      // the system EEPROM, as the library reads it
    tmp75,       // temperature word (register 0) and configuration (register 1)
    sensor_chip, // byte registers read with packet error checking
    pmbus,       // a power supply's READ_FAN_SPEED_1 and FAN_COMMAND_1 words, with PEC
};

struct I2cSource {
    const char *name;
    SourceKind kind;
    int bus;
    uint8_t address;
    const char *cpld;                   // cpld: prefix of its functions ("sys", "master", "slave")
    std::span<const uint8_t> registers; // sensor_chip
};

struct BoardSources {
    const char *platform;
    std::span<const I2cSource> i2c;
    std::span<const char *const> files;
};

// The table of the platform, or null.
const BoardSources *board_sources(const std::string &platform);

} // namespace vexa::tool
