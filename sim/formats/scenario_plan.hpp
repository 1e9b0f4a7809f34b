// A scenario read and checked, as the steps that apply it to a chassis.
// Reading (scenario.cpp) checks every value against what it stands for and
// builds the devices; applying (scenario_apply.cpp) checks what depends on
// the chassis (the buses and devices a step needs, the model's units and
// sensors) and makes the changes in order. Reading needs no chassis.
#pragma once

#include "sim/chassis.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vexa::sim::plan
{

struct RemoveBus {
    int bus;
};
struct AddBus {
    int bus;
};
struct RemoveDevice {
    int bus;
    uint16_t address;
};
// The bus is added when it is missing.
struct AddDevice {
    int bus;
    uint16_t address;
    std::shared_ptr<Device> device;
};
struct SetRegister {
    int bus;
    uint16_t address;
    uint8_t reg;
    uint8_t value;
};
struct WriteSysfs {
    std::string path, text;
};
enum class Unit { fan_tray, psu, module };
struct SetUnit {
    Unit unit;
    int number;
    UnitState state;
};
struct SetFanRpm {
    int fan, rpm;
};
struct SetPsuFanRpm {
    int psu, rpm;
};
// A module of a kind (none: the cage's own, sfp or qsfp).
struct InsertModule {
    int port;
    std::optional<images::ModuleKind> kind;
    std::string serial;
};
struct InsertModuleImages {
    int port;
    ModuleImages images;
};
struct SetTemperature {
    int sensor, millidegrees;
};
// Nothing: the file is removed.
struct SwitchTemperature {
    std::optional<int> millidegrees;
};

// Faults of an address need its bus on the chassis.
struct NotAnswering {
    int bus;
    uint16_t address;
    bool on;
};
struct FailTransaction {
    int bus;
    uint16_t address;
    unsigned k;
    int err;
    unsigned count;
};
// Without k: every SMBus block read at the address.
struct BlockCount {
    int bus;
    uint16_t address;
    std::optional<unsigned> k;
    int count;
};
struct WrongValue {
    int bus;
    uint16_t address;
    unsigned k;
    uint8_t mask;
    unsigned count;
};
struct AddressBusy {
    int bus;
    uint16_t address;
    bool on;
};
enum class FileFault { missing, empty, unreadable };
struct SysfsFault {
    std::string path;
    FileFault fault;
};

using Action = std::variant<RemoveBus, AddBus, RemoveDevice, AddDevice, SetRegister, WriteSysfs,
                            SetUnit, SetFanRpm, SetPsuFanRpm, InsertModule, InsertModuleImages,
                            SetTemperature, SwitchTemperature, NotAnswering, FailTransaction,
                            BlockCount, WrongValue, AddressBusy, SysfsFault>;

struct Step {
    // The entry an error of the chassis is reported under ("faults[1]");
    // empty: the chassis's message as it stands.
    std::string key;
    // An address fault: the key of its bus ("faults[1].bus").
    std::string bus_key;
    Action action;
};

using Plan = std::vector<Step>;

// Reads the JSON text; throws SimError naming the offending key.
Plan read(const std::string &json_text);

// The text of a scenario file (at most 16 MiB); throws SimError.
std::string read_file(const std::string &path);

// Applies the steps in order; throws SimError naming the step's key. The
// devices of the plan are added as they are: a plan is applied once.
void apply(Chassis &chassis, const Plan &plan);

} // namespace vexa::sim::plan
