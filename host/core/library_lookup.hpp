// Which platform driver library to load: the one a switch model names
// (--model), the one given by path (--library), or the one of the platform
// that ONIE recorded in its machine configuration (the onie_platform line of
// the file --machine-conf names, else of the file the environment variable
// VEXA_MACHINE_CONF names, else of /etc/machine.conf), in that order. A
// virtual chassis names its own machine configuration in that variable, so
// that a program finds the platform there as on a switch. A platform "x86-64-tarn-m71-q5-r0" (or
// ONIE's spelling "x86_64-tarn_m71_q5-r0") is served by libvexa-x86-64-tarn-m71-q5.so, looked for
// beside the program (../lib, then the installed library directory relative to the program) and
// then on the dynamic linker's path.
#pragma once

#include <array>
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

// The fan of a power supply and the PMBus device that drives it (its
// FAN_COMMAND_1 word holds the duty the driver chose for a speed).
struct PsuFanSource {
    int fan;
    int bus;
    uint8_t address;
};

// What the board's tables say about the units a person sees on the switch:
// the optical cages by port bank (the banks' order is the faceplate's, each
// bank a block of cages) and the fan trays with the LED that shows each.
enum class CageKind { sfp, qsfp };

// Ports first..first+count-1, numbered as the per-port functions take them.
struct PortBank {
    int first;
    int count;
    CageKind kind;
};

// A fan tray, numbered from 0 as the board numbers them: its chassis fans and
// the status LED whose rule reads them (0: none).
struct TrayRow {
    std::array<int, 2> fans;
    int led;
};

struct BoardUnits {
    std::span<const PortBank> banks;
    std::span<const TrayRow> trays;
};

// A switch model: the name --model takes, its platform name, its driver
// library's file name, the raw state a dump records, the units a person sees
// (the front-panel picture's cages, the trays with their LEDs) and the
// supplies' fans. The rows are made at build time from the list
// of models (platform/CMakeLists.txt) and each model's own board tables
// (model_row.hpp), one translation unit per model.
struct ModelRow {
    const char *name;
    const char *platform;
    const char *library;
    BoardSources board;
    BoardUnits units;
    std::span<const PsuFanSource> psu_fans;
};

// Every model, in the order of the list of models.
std::span<const ModelRow *const> models();

// The model of a platform name as its library reports it, or null.
const ModelRow *model_of_platform(const std::string &platform);

// ---- the library to load

// The environment variable that names a machine configuration to read
// when --machine-conf names none.
inline constexpr const char *machine_conf_variable = "VEXA_MACHINE_CONF";
inline constexpr const char *default_machine_conf = "/etc/machine.conf";

struct LibraryRequest {
    std::string model;        // "a", "b" (in any case) or empty
    std::string library;      // a path, or empty
    std::string machine_conf; // where ONIE's machine.conf is read; empty: the variable's
                              // file, else /etc/machine.conf
    // When nothing names a library: take the first model's library that is
    // found (for what every library does alike, such as decoding a file).
    bool any_library = false;
};

struct LibraryChoice {
    std::string path;  // what dlopen is given
    std::string how;   // "--model a", "--library PATH", "onie_platform=... in FILE"
    std::string tried; // the places looked at, when the library was looked for
};

// The library to load, or (in error) why none can be named, with what was
// tried. With any_library, the libraries of the other models, to load in
// this order when the choice cannot be loaded.
struct LibraryLookup {
    std::optional<LibraryChoice> choice;
    std::vector<LibraryChoice> alternatives;
    std::string error;
};
LibraryLookup choose_library(const LibraryRequest &request);

// The platform name of a switch model ("a" -> "x86-64-tarn-m71-q5-r0"); empty
// for an unknown model.
std::string model_platform(const std::string &model);
// The models known by name, for help texts and errors.
std::vector<std::string> known_models();

} // namespace vexa::host
