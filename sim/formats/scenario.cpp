// Reading scenario files (JSON): buses, devices, registers, sysfs files,
// units, sensors, modules and faults, into the steps that apply them in that
// order (scenario_apply.cpp). Every value is checked against what it stands
// for, and an error names the key that holds it ("devices[1].contents:
// ..."): nothing is cut, wrapped or ignored.
#include "sim/scenario.hpp"

#include "formats/device_kinds.hpp"
#include "formats/json_node.hpp"
#include "formats/scenario_plan.hpp"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace vexa::sim
{

using nlohmann::json;

// Base 0 lets the text choose its base: "0x1F" gives 31, "31" gives 31, and a leading 0 means
// octal, so "010" gives 8. Node::integer sends every string value here and turns the SimError into
// one that names the key.
long parse_number(const std::string &text)
{
    char *end = nullptr;
    // strtol tells an overflow apart from a real LONG_MAX through errno alone and does not clear
    // it on success, so a value left by an earlier call would refuse a good number.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 0);
    // No digits at all leaves end at the start of the text; anything after the digits leaves it on
    // that character, so "12x" is refused at the x and not read as 12.
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0)
        throw SimError("not a number: '" + text + "'");
    return v;
}

namespace
{

using namespace json_node;

// Multiplexers behind multiplexers nest at most this deep.
constexpr int max_mux_depth = 8;
// A scenario file is text that a person writes.
constexpr std::size_t max_file_size = 16u << 20;

// The module kinds by their scenario names.
std::optional<images::ModuleKind> module_kind(const std::string &name)
{
    using K = images::ModuleKind;
    // Names match exactly, case included. The error text in Reader::module spells the same six
    // names out by hand, so a new kind has to be added there too.
    static constexpr std::pair<std::string_view, K> kinds[] = {
        {"sfp", K::sfp},   {"sfp-external", K::sfp_external},
        {"qsfp", K::qsfp}, {"qsfp-flat", K::qsfp_flat},
        {"cmis", K::cmis}, {"cmis-flat", K::cmis_flat},
    };
    for (const auto &[n, k] : kinds)
        if (n == name)
            return k;
    // An unknown name is no error here: the caller holds the node and can fail with the key's
    // path.
    return std::nullopt;
}

// A missing "bus" fails in integer() with the path of n. The range fits an int, so the cast cuts
// nothing.
int bus_of(const Node &n)
{
    return static_cast<int>(n.integer("bus", 0, 1023));
}

// 0x3FF is ten bits, so the value fits uint16_t whole; 0x400 is refused before the cast.
uint16_t address_of(const Node &n)
{
    return static_cast<uint16_t>(n.integer("address", 0, 0x3FF));
}

UnitState unit_state(const Node &n)
{
    std::string s = n.text();
    if (s == "present")
        return UnitState::present;
    if (s == "removed")
        return UnitState::removed;
    if (s == "failed")
        return UnitState::failed;
    // fail() never returns, so the function needs no value after it.
    n.fail("unit state must be \"present\", \"removed\" or \"failed\", not \"" + s + "\"");
}

// Takes a name from the table or a number from 1 to 4095; 0 is refused because it stands for no
// error.
int error_number(const Node &n)
{
    static const std::pair<const char *, int> names[] = {
        {"EIO", EIO},
        {"ENXIO", ENXIO},
        {"EREMOTEIO", EREMOTEIO},
        {"ETIMEDOUT", ETIMEDOUT},
        {"EAGAIN", EAGAIN},
        {"EPROTO", EPROTO},
        {"EBADMSG", EBADMSG},
        {"EBUSY", EBUSY},
        {"EOPNOTSUPP", EOPNOTSUPP},
    };
    // A string that matches no name falls through to integer(), which also reads strings: "5" and
    // "0x5" both give 5, while an unlisted name fails there as "is not a number".
    if (n.json_value().is_string())
        for (const auto &[name, value] : names)
            if (n.text() == name)
                return value;
    return static_cast<int>(n.integer(1, 4095));
}

// A device of the "devices" list or behind a multiplexer's channel, by the
// kind its "type" names.
std::shared_ptr<Device> make_device(const Node &d, int mux_depth)
{
    // Kept as a node, not just its text, so that an unknown type is reported at the "type" key and
    // not at the whole device.
    const Node type = d.at("type");
    const device_kinds::Kind *kind = device_kinds::find(type.text());
    if (kind == nullptr)
        type.fail("unknown device type \"" + type.text() +
                  "\" (known: " + device_kinds::names(false) + ")");
    // The depth counts the multiplexers above this device. Those at depths 0 to 7 pass and a ninth
    // one, at depth 8, is refused; a device of another kind may still sit at depth 8.
    if (kind->multiplexer && mux_depth >= max_mux_depth)
        d.fail("multiplexers nest deeper than " + std::to_string(max_mux_depth) + " levels");
    // The kind gets a callback for its children, which leads back here one level deeper. The depth
    // is captured by value, so siblings on different channels start from the same count.
    return kind->build(
        d, [mux_depth](const Node &child) { return make_device(child, mux_depth + 1); });
}

// The steps of a scenario, in the order they are applied.
class Reader
{
  public:
    // Filled by appending alone: the order of the calls below is the order of the plan.
    plan::Plan steps;

    void add(const Node &at, plan::Action action)
    {
        // The path is copied as text, so the step does not depend on the node or the document once
        // it is made.
        steps.push_back({at.path(), {}, std::move(action)});
    }
    // A step whose chassis errors stand as they are.
    void add_plain(plan::Action action) { steps.push_back({{}, {}, std::move(action)}); }
    // A fault of an address: its bus must be on the chassis.
    void add_bus_fault(const Node &f, plan::Action action)
    {
        // Carries two paths, such as "faults[0]" and "faults[0].bus", so that a missing bus can be
        // blamed on its own key and other errors on the fault.
        steps.push_back({f.path(), f.at("bus").path(), std::move(action)});
    }

    void fault(const Node &f)
    {
        // The type is read before allow() because the permitted keys depend on it. Each branch
        // then calls allow() before it reads a value, so that a misspelt optional key is an error
        // and does not quietly leave the default in force.
        std::string type = f.at("type").text();
        if (type == "not-answering") {
            f.allow({"type", "bus", "address", "on"});
            add_bus_fault(f,
                          plan::NotAnswering{bus_of(f), address_of(f), f.boolean_or("on", true)});
        } else if (type == "fail") {
            f.allow({"type", "bus", "address", "transaction", "errno", "count"});
            add_bus_fault(f, plan::FailTransaction{
                                 bus_of(f), address_of(f),
                                 static_cast<unsigned>(f.integer_or("transaction", 1, UINT_MAX, 1)),
                                 f.has("errno") ? error_number(f.at("errno")) : EIO,
                                 static_cast<unsigned>(f.integer_or("count", 1, UINT_MAX, 1))});
        } else if (type == "block-count") {
            f.allow({"type", "bus", "address", "count", "transaction"});
            // The range of "count" depends on "transaction": with it 0 to 255, without it -1 is
            // accepted too and the transaction stays empty.
            if (f.has("transaction"))
                add_bus_fault(f, plan::BlockCount{
                                     bus_of(f), address_of(f),
                                     static_cast<unsigned>(f.integer("transaction", 1, UINT_MAX)),
                                     static_cast<int>(f.integer("count", 0, 255))});
            else
                add_bus_fault(f, plan::BlockCount{bus_of(f), address_of(f), std::nullopt,
                                                  static_cast<int>(f.integer("count", -1, 255))});
        } else if (type == "wrong-value") {
            f.allow({"type", "bus", "address", "transaction", "mask", "count"});
            add_bus_fault(f, plan::WrongValue{
                                 bus_of(f), address_of(f),
                                 static_cast<unsigned>(f.integer_or("transaction", 1, UINT_MAX, 1)),
                                 static_cast<uint8_t>(f.integer_or("mask", 1, 255, 0xFF)),
                                 static_cast<unsigned>(f.integer_or("count", 1, UINT_MAX, 1))});
        } else if (type == "busy") {
            f.allow({"type", "bus", "address", "on"});
            add_bus_fault(f, plan::AddressBusy{bus_of(f), address_of(f), f.boolean_or("on", true)});
        } else if (type == "sysfs-missing" || type == "sysfs-empty" || type == "sysfs-unreadable") {
            f.allow({"type", "path"});
            plan::FileFault fault = type == "sysfs-missing" ? plan::FileFault::missing
                                    : type == "sysfs-empty" ? plan::FileFault::empty
                                                            : plan::FileFault::unreadable;
            add(f, plan::SysfsFault{f.at("path").text(), fault});
        } else {
            f.at("type").fail("unknown fault type \"" + type + "\"");
        }
    }

    void units(const Node &u)
    {
        u.allow({"trays", "fan_trays", "psus", "modules", "fan_rpm", "psu_fan_rpm"});
        // `first`: the number of the chassis's first unit (the chassis counts from 0).
        auto states = [&](const char *key, long lo, long hi, plan::Unit unit, int first) {
            // A unit group that is absent adds no step. The number in the key becomes the
            // chassis's by subtracting first: "trays" key "3" gives 3 - 1 = 2, the same unit as
            // "fan_trays" key "2".
            if (u.has(key))
                for (const auto &[number, state] : u.at(key).numbered(lo, hi))
                    add(state,
                        plan::SetUnit{unit, static_cast<int>(number) - first, unit_state(state)});
        };
        // Fan trays by the numbers the fans' descriptions give them ("Fan
        // Tray 1" to "Fan Tray 3"). The older "fan_trays" counts them from 0
        // and is read as it always was; since "1" and "2" are numbers of
        // both, a scenario gives one of the two.
        if (u.has("trays") && u.has("fan_trays"))
            u.at("fan_trays")
                .fail("give the trays as \"trays\" (1 to 3, as the fans name them) or as the "
                      "older \"fan_trays\" (counted from 0), not both");
        states("trays", 1, 3, plan::Unit::fan_tray, 1);
        states("fan_trays", 0, 2, plan::Unit::fan_tray, 0);
        states("psus", 1, 2, plan::Unit::psu, 0);
        states("modules", 0, 1023, plan::Unit::module, 0);
        // Unlike the trays, the fan's number is passed on as it was written: key "1" gives fan 1.
        if (u.has("fan_rpm"))
            for (const auto &[fan, rpm] : u.at("fan_rpm").numbered(1, 6))
                add(rpm, plan::SetFanRpm{static_cast<int>(fan),
                                         static_cast<int>(rpm.integer(-1, 1000000))});
        if (u.has("psu_fan_rpm"))
            for (const auto &[psu, rpm] : u.at("psu_fan_rpm").numbered(1, 2))
                add(rpm, plan::SetPsuFanRpm{static_cast<int>(psu),
                                            static_cast<int>(rpm.integer(-1, 1000000))});
    }

    // A module comes either as raw memory ("eeprom", with optional "dom" and "pages") or as a
    // description ("type" and "serial", both optional). The two do not mix, and each module adds
    // one step.
    void module(const Node &m)
    {
        m.allow({"port", "type", "serial", "eeprom", "dom", "pages"});
        int port = static_cast<int>(m.integer("port", 0, 1023));
        if (m.has("eeprom")) {
            if (m.has("type") || m.has("serial"))
                m.fail("\"eeprom\" gives the whole memory: no \"type\" or \"serial\" with it");
            ModuleImages images;
            images.eeprom = bytes_of(m.at("eeprom"));
            if (m.has("dom"))
                images.dom = bytes_of(m.at("dom"));
            // Shorter images are accepted and kept at their own length; nothing is padded here.
            if (images.eeprom.size() > 256)
                m.at("eeprom").fail(std::to_string(images.eeprom.size()) +
                                    " bytes: a module page holds 256");
            if (images.dom.size() > 256)
                m.at("dom").fail(std::to_string(images.dom.size()) +
                                 " bytes: a module page holds 256");
            if (m.has("pages"))
                for (const auto &[page, bytes] : m.at("pages").numbered(1, 255)) {
                    std::vector<uint8_t> half = bytes_of(bytes);
                    // Checked before the move below, while half still has its bytes. Exactly 128
                    // bytes pass, 129 do not.
                    if (half.size() > 128)
                        bytes.fail(std::to_string(half.size()) +
                                   " bytes: the upper half of a page holds 128");
                    images.pages[static_cast<int>(page)] = std::move(half);
                }
            add(m, plan::InsertModuleImages{port, std::move(images)});
            return;
        }
        // Reached only without an "eeprom", since that branch returns. Ignoring these keys would
        // drop data the scenario gives.
        if (m.has("dom"))
            m.at("dom").fail("a \"dom\" page goes with an \"eeprom\"");
        if (m.has("pages"))
            m.at("pages").fail("\"pages\" go with an \"eeprom\"");
        // Stays empty when no "type" is given, and the step carries that on, so the choice is left
        // to whoever applies it.
        std::optional<images::ModuleKind> kind;
        if (m.has("type")) {
            const std::string type = m.at("type").text();
            kind = module_kind(type);
            if (!kind)
                m.at("type").fail("module type is \"sfp\", \"sfp-external\", \"qsfp\", "
                                  "\"qsfp-flat\", \"cmis\" or \"cmis-flat\", not \"" +
                                  type + "\"");
        }
        std::string serial = m.has("serial") ? m.at("serial").text() : "";
        if (serial.size() > 16)
            m.at("serial").fail("a module's serial number has 16 characters at most");
        add(m, plan::InsertModule{port, kind, serial});
    }

    // The blocks below fix the order of the steps, whatever order the keys have in the file.
    // Removals come before additions, so a scenario can replace a bus or a device; registers
    // follow the devices, and faults come last, after the setup they act on.
    void all(const Node &s)
    {
        // allow() would refuse a non-object as well, but with a general message.
        if (!s.json_value().is_object())
            s.fail("a scenario is a JSON object");
        s.allow({"remove_buses", "buses", "remove_devices", "devices", "registers", "sysfs",
                 "units", "modules", "temperatures", "switch_temperature", "faults"});
        // elements() returns its vector by value and its nodes refer to the document, so the loop
        // does not need the temporary node from s.at().
        if (s.has("remove_buses"))
            for (const Node &b : s.at("remove_buses").elements())
                add_plain(plan::RemoveBus{static_cast<int>(b.integer(0, 1023))});
        if (s.has("buses"))
            for (const Node &b : s.at("buses").elements())
                add_plain(plan::AddBus{static_cast<int>(b.integer(0, 1023))});
        if (s.has("remove_devices"))
            for (const Node &d : s.at("remove_devices").elements()) {
                d.allow({"bus", "address"});
                add_plain(plan::RemoveDevice{bus_of(d), address_of(d)});
            }
        if (s.has("devices"))
            for (const Node &d : s.at("devices").elements()) {
                // Read before the device is built, so a bad bus or address is reported ahead of
                // errors in its contents. A device of this list has no multiplexer above it, hence
                // depth 0.
                int bus = bus_of(d);
                uint16_t address = address_of(d);
                add_plain(plan::AddDevice{bus, address, make_device(d, 0)});
            }
        if (s.has("registers"))
            for (const Node &r : s.at("registers").elements()) {
                r.allow({"bus", "address", "register", "value"});
                add(r, plan::SetRegister{bus_of(r), address_of(r),
                                         static_cast<uint8_t>(r.integer("register", 0, 255)),
                                         static_cast<uint8_t>(r.integer("value", 0, 255))});
            }
        if (s.has("sysfs")) {
            // The keys are file paths and free to choose, so there is no allow() here; only the
            // values are checked, each under a path made of "sysfs." and its key.
            const Node files = s.at("sysfs");
            if (!files.json_value().is_object())
                files.fail("expected an object of paths and texts");
            for (const auto &item : files.json_value().items()) {
                Node text(item.value(), files.path() + "." + item.key());
                add(text, plan::WriteSysfs{item.key(), text.text()});
            }
        }
        if (s.has("units"))
            units(s.at("units"));
        if (s.has("modules"))
            for (const Node &m : s.at("modules").elements())
                module(m);
        // numbered() follows the library's map, which sorts keys as text: sensor "10" gets its
        // step before sensor "2".
        if (s.has("temperatures"))
            for (const auto &[sensor, mdeg] : s.at("temperatures").numbered(1, 1023))
                add(mdeg, plan::SetTemperature{static_cast<int>(sensor),
                                               static_cast<int>(mdeg.integer(INT_MIN, INT_MAX))});
        if (s.has("switch_temperature")) {
            const Node t = s.at("switch_temperature");
            // Null and absent differ: null adds a step with an empty value, an absent key adds no
            // step at all.
            if (t.json_value().is_null())
                add_plain(plan::SwitchTemperature{std::nullopt});
            else
                add_plain(plan::SwitchTemperature{static_cast<int>(t.integer(INT_MIN, INT_MAX))});
        }
        if (s.has("faults"))
            for (const Node &f : s.at("faults").elements())
                fault(f);
    }
};

} // namespace

namespace plan
{

Plan read(const std::string &json_text)
{
    // Nodes hold references into this value, so it has to outlive the reader's walk.
    const json s = json_node::parse_document(json_text, "scenario");
    Reader reader;
    try {
        // The empty path marks the root: its errors begin with "scenario", and its members' paths
        // start without a dot.
        reader.all(Node(s, ""));
    } catch (const json::exception &e) {
        // Turns the library's own exceptions into SimError; a KeyError from a node passes by with
        // its key.
        throw SimError(std::string("scenario: ") + e.what());
    }
    // steps is a member and not a local variable, so without std::move the whole plan would be
    // copied.
    return std::move(reader.steps);
}

} // namespace plan

// Runs the same reader and drops the plan, so it accepts exactly what read() accepts. Devices are
// built, but no step is applied, so errors that arise on applying do not show here.
void check_scenario(const std::string &json_text)
{
    (void)plan::read(json_text);
}

namespace plan
{

// Returns the text unparsed, for read() to take. The limit is 16 << 20 = 16777216 bytes; a file of
// exactly that size passes, and one byte more throws.
std::string read_file(const std::string &path)
{
    return json_node::read_document_file(path, "scenario file", max_file_size);
}

} // namespace plan

} // namespace vexa::sim
