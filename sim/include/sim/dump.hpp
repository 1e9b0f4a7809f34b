// A switch's state as "vexa-platform dump" records it, replayed on the
// virtual chassis (chassis-sim --from-dump), so that what was seen on a real
// switch can be looked at on any machine.
//
// The dump's "raw" member holds what the drivers read, as the hardware
// presented it, each device named by its kind (sim/device_kinds.hpp; the
// older scenario names are read too):
//
//   "i2c": [{"bus": 2, "address": "0x32", "device": "cpld",
//            "registers": {"0x01": "0x21", ...}},            register files
//           {"bus": 2, "address": "0x53", "device": "eeprom", "bytes": "54 6c ..."},
//           {"bus": 2, "address": "0x4d", "device": "tmp75",
//            "temperature_word": "0x8019", "config": "0x60"}, the word as SMBus reads it
//           {"bus": 6, "address": "0x59", "device": "pmbus",
//            "fan_speed_word": "0x2465", "fan_command": "0x0028"},
//           {"bus": 6, "address": "0x50", "device": "eeprom", "error": "..."}]
//                                                       a device that did not answer
//   "files": {"/sys/...": {"text": "10000\n"} | {"bytes": "hex"} | {"missing": true}
//                         | {"unreadable": "why"}, "/var/run/broadcom/temp0": ...}
//   "modules": [{"port": 0, "eeprom": "hex", "dom": "hex"},
//               {"port": 5, "error": "..."}]            present, memory not readable
//
// The chassis is the model's (the platform name says which): its buses and
// devices are where the hardware has them. Every value the dump holds
// replaces the model's own: register files, EEPROM contents, sensor and
// PMBus words, sysfs files, module memories; a device recorded as not
// answering does not answer; a port that the dump does not list is empty.
// A register whose read failed (null) keeps the model's value.
#pragma once

#include "sim/chassis.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vexa::sim
{

// The versions of vexa-platform's JSON documents ("schema_version") that a
// dump is replayed from: the replay reads the dump's "platform" and "raw"
// members, which version 2 (the documents' current version) writes as
// version 1 did, so dumps taken by older tools still replay. A dump of
// another version, or of none, is refused.
constexpr int dump_schema_version = 2;
constexpr int dump_schema_version_oldest = 1;

class DumpState
{
  public:
    // Checks the document: a dump of the version above, of a known
    // platform, whose raw values fit what they stand for, with no key given
    // twice. Throws SimError naming the offending key.
    static DumpState parse(const std::string &json_text);

    const std::string &platform() const { return platform_; }
    Model model() const { return model_; }
    // "a" or "b".
    std::string model_name() const;

    // One device of the "i2c" list; `key` names it in errors ("raw.i2c[3]").
    struct Device {
        std::string key;
        int bus = 0;
        uint16_t address = 0;
        std::string device; // its kind: cpld, sensor-chip, eeprom, tmp75, pmbus
        bool answering = true;
        std::map<uint8_t, std::optional<uint8_t>> registers;
        std::vector<uint8_t> bytes;
        std::optional<uint16_t> temperature_word, fan_speed_word, fan_command;
        std::optional<uint8_t> config;
    };
    struct File {
        enum class Kind { text, bytes, missing, unreadable };
        std::string key, path;
        Kind kind = Kind::text;
        std::string text;
        std::vector<uint8_t> bytes;
    };
    struct Module {
        std::string key;
        int port = 0;
        std::optional<std::vector<uint8_t>> eeprom, dom; // no eeprom: present, not readable
        std::map<int, std::vector<uint8_t>> pages;       // upper halves of upper pages
    };
    const std::vector<Device> &devices() const { return devices_; }
    const std::vector<File> &files() const { return files_; }
    const std::vector<Module> &modules() const { return modules_; }

  private:
    std::string platform_;
    Model model_ = Model::bare;
    std::vector<Device> devices_;
    std::vector<File> files_;
    std::vector<Module> modules_;
};

// Reads and checks a dump file (at most 64 MiB).
DumpState read_dump_file(const std::string &path);

// Puts the dump's state on a chassis of the dump's model. Throws SimError
// when a value cannot be replayed there (a device the model does not have).
void apply_dump(Chassis &chassis, const DumpState &dump);

// The entry of "raw.i2c" for the device at the address, as JSON text, in
// the form the dump reader takes and "vexa-platform dump" writes: the
// device's kind (sim/device_kinds.hpp) and what reading the part gives
// (every register of a register file; the first 256 bytes of an EEPROM).
// The reads move the part's pointer as a program's reads would. Throws
// SimError when no device is there or dumps do not record its kind.
std::string dump_device(Chassis &chassis, int bus, uint16_t address);

} // namespace vexa::sim
