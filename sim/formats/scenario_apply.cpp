// Applying a scenario's steps to a chassis, in order: what depends on the
// chassis is checked here (the bus an address fault needs; the chassis
// refuses a unit, sensor or device that is not there), and its errors are
// reported under the step's key.
#include "sim/scenario.hpp"

#include "formats/scenario_plan.hpp"

namespace vexa::sim
{

namespace plan
{

namespace
{

// Visitor for the variant in a step: std::visit picks the overload matching the action held, so a
// new alternative in Action does not compile until it has an operator() here. It keeps references
// only, to the chassis it changes and to the step, whose bus_key need_bus() puts in its error.
// Most overloads forward to one chassis call; the address faults call need_bus() first.
struct Applier {
    Chassis &c;
    const Step &step;

    void operator()(const RemoveBus &a) const { c.remove_bus(a.bus); }
    void operator()(const AddBus &a) const { c.add_bus(a.bus); }
    void operator()(const RemoveDevice &a) const { c.remove_device(a.bus, a.address); }
    void operator()(const AddDevice &a) const
    {
        // The bus stays on the chassis for the steps that follow, so a later address fault on it
        // passes need_bus().
        if (!c.has_bus(a.bus))
            c.add_bus(a.bus);
        c.add_device(a.bus, a.address, a.device);
    }
    void operator()(const SetRegister &a) const
    {
        // The lookup casts dynamically, so classes derived from CpldRegisters are accepted too; no
        // device, or one of another type, throws SimError. set() changes every bit, including
        // those that are read-only to software.
        c.device<CpldRegisters>(a.bus, a.address).set(a.reg, a.value);
    }
    void operator()(const WriteSysfs &a) const { c.write_sysfs(a.path, a.text); }
    void operator()(const SetUnit &a) const
    {
        switch (a.unit) {
        case Unit::fan_tray:
            c.set_fan_tray(a.number, a.state);
            break;
        case Unit::psu:
            c.set_psu(a.number, a.state);
            break;
        case Unit::module:
            c.set_module(a.number, a.state);
            break;
        }
    }
    void operator()(const SetFanRpm &a) const { c.set_fan_rpm(a.fan, a.rpm); }
    void operator()(const SetPsuFanRpm &a) const { c.psu_pmbus(a.psu).set_fan_rpm(a.rpm); }
    void operator()(const InsertModule &a) const
    {
        const ModuleType cage = c.cage_type(a.port);
        // Without a kind there is nothing to match against the cage, and the serial is handed on
        // even when empty.
        if (!a.kind) {
            c.insert_module(a.port, cage, a.serial);
            return;
        }
        // Both sides are booleans, so they differ exactly when kind and cage disagree: cmis in an
        // SFP+ cage gives false != true and is refused before the chassis changes.
        if (images::is_sfp(*a.kind) != (cage == ModuleType::sfp))
            throw SimError("port " + std::to_string(a.port) + " is " +
                           (cage == ModuleType::sfp ? "an SFP+ cage: its module is \"sfp\" or "
                                                      "\"sfp-external\""
                                                    : "a QSFP cage: its module is \"qsfp\", "
                                                      "\"qsfp-flat\", \"cmis\" or \"cmis-flat\""));
        images::ModuleIdentity id;
        // A serial made from the port differs from port to port: port 5 gets "TS100005".
        id.serial = a.serial.empty() ? "TS" + std::to_string(100000 + a.port) : a.serial;
        // An SFP kind keeps the default part number of ModuleIdentity; of the QSFP kinds, those
        // that are not CMIS share the last name.
        if (!images::is_sfp(*a.kind))
            id.part_number = *a.kind == images::ModuleKind::cmis        ? "QSFP-100G-LR1"
                             : *a.kind == images::ModuleKind::cmis_flat ? "QSFP-100G-CU2M"
                                                                        : "QSFP-100G-SR4";
        c.insert_module(a.port, images::module_images(*a.kind, id));
    }
    void operator()(const InsertModuleImages &a) const { c.insert_module(a.port, a.images); }
    void operator()(const SetTemperature &a) const { c.set_temperature(a.sensor, a.millidegrees); }
    void operator()(const SwitchTemperature &a) const
    {
        // This tests presence, not value: 0 is a temperature to set. Where the file cannot be had,
        // a value is skipped without an error, so the rest of the plan still applies.
        if (!a.millidegrees)
            c.remove_switch_temperature();
        else if (Chassis::switch_temperature_available())
            c.set_switch_temperature(*a.millidegrees);
    }
    void operator()(const NotAnswering &a) const
    {
        need_bus(a.bus);
        c.set_not_answering(a.bus, a.address, a.on);
    }
    void operator()(const FailTransaction &a) const
    {
        need_bus(a.bus);
        c.fail_transaction(a.bus, a.address, a.k, a.err, a.count);
    }
    void operator()(const BlockCount &a) const
    {
        need_bus(a.bus);
        // With k the count concerns one transaction, counted from 1 as the next at the address;
        // otherwise it holds for the address until changed.
        if (a.k)
            c.set_transaction_block_count(a.bus, a.address, *a.k, a.count);
        else
            c.set_block_count(a.bus, a.address, a.count);
    }
    void operator()(const WrongValue &a) const
    {
        need_bus(a.bus);
        c.corrupt_transaction(a.bus, a.address, a.k, a.mask, a.count);
    }
    void operator()(const AddressBusy &a) const
    {
        need_bus(a.bus);
        c.set_address_busy(a.bus, a.address, a.on);
    }
    void operator()(const SysfsFault &a) const
    {
        // An empty file still exists and reads as no text, unlike a missing one.
        switch (a.fault) {
        case FileFault::missing:
            c.remove_sysfs(a.path);
            break;
        case FileFault::empty:
            c.write_sysfs(a.path, "");
            break;
        case FileFault::unreadable:
            c.set_sysfs_unreadable(a.path);
            break;
        }
    }

    // An address fault needs the bus (on the chassis as the steps before
    // left it).
    void need_bus(int bus) const
    {
        // The message carries the bus's own key, as in "faults[1].bus: no bus 7 on the chassis",
        // hence the separate type that apply() passes through.
        if (!c.has_bus(bus))
            throw KeyedError(step.bus_key + ": no bus " + std::to_string(bus) + " on the chassis");
    }

    // An error that names its key already.
    struct KeyedError : SimError {
        using SimError::SimError;
    };
};

} // namespace

void apply(Chassis &chassis, const Plan &plan)
{
    // Nothing is rolled back: when a step throws, the earlier ones stay in effect and the later
    // ones do not run.
    for (const Step &step : plan) {
        try {
            std::visit(Applier{chassis, step}, step.action);
        } catch (const Applier::KeyedError &) {
            // This handler must come before the one for SimError, its base, which would add a
            // second key in front: "faults[1]: faults[1].bus: ...".
            throw;
        } catch (const SimError &e) {
            if (step.key.empty())
                throw;
            // The error is rebuilt as a plain SimError, since what() cannot be extended in place.
            throw SimError(step.key + ": " + e.what());
        }
    }
}

} // namespace plan

void apply_scenario(Chassis &chassis, const std::string &json_text)
{
    // The whole text is read before the first step runs, so an error in reading leaves the chassis
    // untouched.
    plan::apply(chassis, plan::read(json_text));
}

void apply_scenario_file(Chassis &chassis, const std::string &path)
{
    apply_scenario(chassis, plan::read_file(path));
}

} // namespace vexa::sim
