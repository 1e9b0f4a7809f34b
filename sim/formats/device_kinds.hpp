// The device kinds of scenarios and dumps, one row each: the name a dump
// writes (sim/device_kinds.hpp), the older names scenarios used for it, how
// a scenario's entry builds the device, how a dump's entry is read, put on
// the device at its address, and written. Scenarios and dumps name their
// devices from this one table, so that what a dump writes is what both read.
#pragma once

#include "sim/device.hpp"
#include "sim/device_kinds.hpp"
#include "sim/dump.hpp"

#include "formats/json_node.hpp"

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vexa::sim::device_kinds
{

using json_node::json;
using json_node::Node;

// Builds a device behind a multiplexer's channel from its entry.
using BuildChild = std::function<std::shared_ptr<Device>(const Node &entry)>;

struct Kind {
    std::string_view name;
    // Names of the kind in older scenarios, read as the name.
    std::array<std::string_view, 2> aliases;
    // A multiplexer: devices behind it, nesting counted by the scenario.
    bool multiplexer;
    // The device a scenario's entry adds; every key of the entry is checked.
    std::shared_ptr<Device> (*build)(const Node &entry, const BuildChild &child);
    // The members of a dump's entry that hold the device's state, beside
    // "bus", "address", "device", "name" (and "error" for a device that did
    // not answer). Empty: a dump does not record this kind.
    std::span<const std::string_view> dump_members;
    // Reads the state of a dump's entry (its keys checked already) into `out`.
    void (*read_dump)(const Node &entry, DumpState::Device &out);
    // Puts the recorded state on the device at the entry's address; false
    // when that device is of another kind.
    bool (*replay)(Device &device, const DumpState::Device &entry);
    // The state members of a dump's entry for the device, read from it as a
    // program reads the part on the bus (which moves its pointer as such
    // reads do); null when the device is of another kind.
    json (*write_dump)(Device &device);
};

std::span<const Kind> all();
// The kind of this name or older name; null when there is none.
const Kind *find(std::string_view name);
// The kind of a device model (Device::type()); null when there is none.
const Kind *of(const Device &device);
// "eeprom, cpld, ...": the names of every kind, or of the kinds a dump records.
std::string names(bool dumped_only);

// The whole dump entry of the device at the address: {"bus", "address",
// "device", members...}. Throws SimError for a kind that dumps do not record.
json dump_entry(int bus, uint16_t address, Device &device);

} // namespace vexa::sim::device_kinds
