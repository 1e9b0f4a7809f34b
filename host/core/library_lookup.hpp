// Which platform driver library to load: the one a switch model names
// (--model), the one given by path (--library), or the one of the platform
// that ONIE recorded in /etc/machine.conf (its onie_platform line), in that
// order. A platform "x86-64-tarn-m71-q5-r0" (or ONIE's spelling
// "x86_64-tarn_m71_q5-r0") is served by libvexa-x86-64-tarn-m71-q5.so,
// looked for beside the program (../lib, then the installed library
// directory relative to the program) and then on the dynamic linker's path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa::host
{

// ---- the switch models the host knows

// The raw state of a board that its driver library reads and does not name
// in its exported tables: the I2C devices (CPLDs, system EEPROM, sensor
// chip, power supplies) and the files of the thermal sensors. "dump"
// records these besides what the library's own tables name (the fan
// controllers' attributes, the fan trays' FRU EEPROMs, the module memories).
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

// One row per board device, as the board wires them, and the files.
struct BoardSources {
    std::span<const I2cSource> i2c;
    std::span<const char *const> files;
};

// The kind of an optical-module cage: its electrical interface and the
// control signals it has (SFF-8431/8419 for SFP+, SFF-8636 for QSFP).
enum class CageKind { sfp, qsfp };

// The ports [first, first + count) of one kind, numbered as the per-port
// functions of the driver library take them.
struct PortRange {
    int first;
    int count;
    CageKind kind;
};

// A switch model: the name --model takes, its platform name, its driver
// library's file name, the raw state a dump records and its optical ports. The rows are made
// at build time from the list of models (platform/CMakeLists.txt) and each
// model's own board tables (model_row.hpp), one translation unit per model.
struct ModelRow {
    const char *name;
    const char *platform;
    const char *library;
    BoardSources board;
    std::span<const PortRange> ports;
};

// Every model, in the order of the list of models.
std::span<const ModelRow *const> models();

// The model of a platform name as its library reports it, or null.
const ModelRow *model_of_platform(const std::string &platform);

// ---- the library to load

struct LibraryRequest {
    std::string model;        // "a", "b" or empty
    std::string library;      // a path, or empty
    std::string machine_conf; // where ONIE's machine.conf is read
};

struct LibraryChoice {
    std::string path;  // what dlopen is given
    std::string how;   // "--model a", "--library PATH", "onie_platform=... in FILE"
    std::string tried; // the places looked at, when the library was looked for
};

// The library to load, or (in error) why none can be named, with what was
// tried.
struct LibraryLookup {
    std::optional<LibraryChoice> choice;
    std::string error;
};
LibraryLookup choose_library(const LibraryRequest &request);

// The platform name of a switch model ("a" -> "x86-64-tarn-m71-q5-r0"); empty
// for an unknown model.
std::string model_platform(const std::string &model);
// The models known by name, for help texts and errors.
std::vector<std::string> known_models();

} // namespace vexa::host
