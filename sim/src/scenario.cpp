// Scenario files (JSON): devices, buses, registers, units, sensors, modules, faults.
#include "sim/scenario.hpp"

#include "sim/images.hpp"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace vexa::sim
{

using nlohmann::json;

// Base 0 lets the prefix choose the base: "0x10" is 16, "10" is 10 and "010" is octal, 8. The
// whole text has to be used up, so "12 " and "5V" are refused.
long parse_number(const std::string &text)
{
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would make a
    // good number look bad.
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 0);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0)
        throw SimError("not a number: '" + text + "'");
    return v;
}

namespace
{

// JSON has no hexadecimal numbers, so registers and addresses may also come as strings. A fraction
// such as 1.0 is refused, and so are booleans and null.
long number(const json &j, const char *what)
{
    if (j.is_number_integer())
        return j.get<long>();
    if (j.is_string())
        return parse_number(j.get<std::string>());
    throw SimError(std::string(what) + ": expected a number or a \"0x..\" string");
}

// For a required key. An element that is not an object has no keys, so it too is reported as
// missing the key.
long field(const json &j, const char *key, const char *what)
{
    if (!j.contains(key))
        throw SimError(std::string(what) + ": missing \"" + key + "\"");
    return number(j.at(key), key);
}

// The fallback is for an absent key; a key that is there with a bad value still throws.
long field_or(const json &j, const char *key, long fallback)
{
    return j.contains(key) ? number(j.at(key), key) : fallback;
}

uint16_t address(const json &j, const char *what)
{
    long a = field(j, "address", what);
    // Checked as a long, before the cast: 0x10050 would otherwise be cut to 0x50 and reach a
    // different device. The upper end, 0x3FF, is the highest 10-bit I2C address.
    if (a < 0 || a > 0x3FF)
        throw SimError(std::string(what) + ": address out of range");
    return static_cast<uint16_t>(a);
}

int bus_of(const json &j, const char *what)
{
    long b = field(j, "bus", what);
    if (b < 0 || b > 1023)
        throw SimError(std::string(what) + ": bus out of range");
    return static_cast<int>(b);
}

// "00 11 aa" or "0011aa"
std::vector<uint8_t> hex(const std::string &text)
{
    // White space is dropped before the digits are paired, so its place does not matter: "0 01 1"
    // gives 00 11. Empty text gives no bytes.
    std::vector<uint8_t> out;
    std::string digits;
    for (char ch : text)
        if (!std::isspace(static_cast<unsigned char>(ch)))
            digits += ch;
    if (digits.size() % 2)
        throw SimError("hex data with an odd number of digits");
    // The added "0x" makes parse_number read each pair as hexadecimal: "10" gives 16. A pair with
    // another character, such as "1g", is refused there because not all of it is used up.
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(parse_number("0x" + digits.substr(i, 2))));
    return out;
}

// Takes either one hex string or an array whose elements number() accepts, such as [0, "0x11"].
// Note that bare digits are hexadecimal in the first form and decimal in the second.
std::vector<uint8_t> bytes_of(const json &j)
{
    if (j.is_string())
        return hex(j.get<std::string>());
    std::vector<uint8_t> out;
    for (const auto &v : j)
        out.push_back(static_cast<uint8_t>(number(v, "byte")));
    return out;
}

// A value that is not a string makes get() throw a json::exception, which apply_scenario turns
// into a SimError.
UnitState unit_state(const json &j)
{
    std::string s = j.get<std::string>();
    if (s == "present")
        return UnitState::present;
    if (s == "removed")
        return UnitState::removed;
    if (s == "failed")
        return UnitState::failed;
    throw SimError("unit state must be \"present\", \"removed\" or \"failed\", not \"" + s + "\"");
}

// Accepts an integer, a name from the table or a number in a string. A name outside the table
// falls through to parse_number and is reported as not a number.
int error_number(const json &j)
{
    if (j.is_number_integer())
        return j.get<int>();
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
    std::string s = j.get<std::string>();
    for (const auto &[name, value] : names)
        if (s == name)
            return value;
    return static_cast<int>(parse_number(s));
}

// Builds a device from its "type" and that type's own keys, without putting it on a bus; the
// caller reads "address" and attaches it. A missing type counts as an empty one and ends in the
// error at the bottom.
std::shared_ptr<Device> make_device(const json &d)
{
    std::string type = d.value("type", "");
    if (type == "eeprom") {
        auto e = std::make_shared<Eeprom>(static_cast<std::size_t>(field_or(d, "size", 256)),
                                          static_cast<int>(field_or(d, "address_bytes", 1)),
                                          d.value("write_protected", false),
                                          static_cast<std::size_t>(field_or(d, "page_size", 0)));
        // The background value goes in before the contents, so that given bytes end up on top of
        // it. In the other order the fill would come last.
        if (d.contains("fill"))
            e->fill(static_cast<uint8_t>(number(d.at("fill"), "fill")));
        if (d.contains("contents"))
            e->set_contents(bytes_of(d.at("contents")),
                            static_cast<std::size_t>(field_or(d, "offset", 0)));
        return e;
    }
    if (type == "cpld" || type == "registers") {
        auto c = std::make_shared<CpldRegisters>(d.value("name", std::string("cpld")), 256,
                                                 static_cast<uint8_t>(field_or(d, "fill", 0)));
        // The registers are set over the fill value that the constructor received. Their numbers
        // are object keys, which JSON has as strings, so they go through parse_number: "0x10" and
        // "16" name the same register.
        if (d.contains("registers"))
            for (const auto &entry : d.at("registers").items()) {
                const std::string &reg = entry.key();
                const json &value = entry.value();
                c->set(static_cast<uint8_t>(parse_number(reg)),
                       static_cast<uint8_t>(number(value, "register value")));
            }
        if (d.contains("read_only"))
            for (const auto &entry : d.at("read_only").items()) {
                const std::string &reg = entry.key();
                const json &mask = entry.value();
                c->set_read_only(static_cast<uint8_t>(parse_number(reg)),
                                 static_cast<uint8_t>(number(mask, "read-only mask")));
            }
        return c;
    }
    if (type == "pmbus-psu") {
        auto p = std::make_shared<PmbusPsu>(static_cast<int>(field_or(d, "max_rpm", 18000)));
        // Without the key no call is made, and the device keeps the speed behaviour it was
        // constructed with.
        if (d.contains("fan_rpm"))
            p->set_fan_rpm(static_cast<int>(number(d.at("fan_rpm"), "fan_rpm")));
        if (d.contains("pec_required"))
            p->set_pec_required(d.at("pec_required").get<bool>());
        return p;
    }
    if (type == "tmp75")
        return std::make_shared<Tmp75Sensor>(static_cast<int>(field_or(d, "temperature", 30000)));
    if (type == "multi-temp") {
        auto t = std::make_shared<MultiTempSensor>();
        if (d.contains("registers"))
            for (const auto &entry : d.at("registers").items()) {
                const std::string &reg = entry.key();
                const json &value = entry.value();
                t->set(static_cast<uint8_t>(parse_number(reg)),
                       static_cast<uint8_t>(number(value, "register value")));
            }
        return t;
    }
    if (type == "pca9547" || type == "pca9548") {
        auto m = std::make_shared<Mux>(type == "pca9547" ? Mux::Chip::pca9547 : Mux::Chip::pca9548);
        if (d.contains("channels"))
            for (const auto &entry : d.at("channels").items()) {
                const std::string &channel = entry.key();
                const json &devices = entry.value();
                // Each child is built by this same function, so a channel may hold another
                // multiplexer with channels of its own. The nesting of the JSON is the nesting of
                // the bus.
                for (const auto &child : devices)
                    m->attach(static_cast<int>(parse_number(channel)), address(child, "mux device"),
                              make_device(child));
            }
        return m;
    }
    throw SimError("unknown device type \"" + type + "\"");
}

// Faults that are switched have an "on" key that defaults to true; a later scenario with "on":
// false lifts them. The sysfs faults take a path instead of a bus and address.
void apply_fault(Chassis &c, const json &f)
{
    std::string type = f.value("type", "");
    if (type == "not-answering") {
        c.set_not_answering(bus_of(f, "fault"), address(f, "fault"), f.value("on", true));
    } else if (type == "fail") {
        // With no further keys this asks for one failure, at transaction 1, with EIO.
        c.fail_transaction(bus_of(f, "fault"), address(f, "fault"),
                           static_cast<unsigned>(field_or(f, "transaction", 1)),
                           f.contains("errno") ? error_number(f.at("errno")) : EIO,
                           static_cast<unsigned>(field_or(f, "count", 1)));
    } else if (type == "block-count") {
        // Here "count" is the block count to report and has to be given, while for "fail" it is a
        // number of transactions and defaults to 1.
        c.set_block_count(bus_of(f, "fault"), address(f, "fault"),
                          static_cast<int>(field(f, "count", "block-count fault")));
    } else if (type == "busy") {
        c.set_address_busy(bus_of(f, "fault"), address(f, "fault"), f.value("on", true));
    } else if (type == "sysfs-missing") {
        c.remove_sysfs(f.at("path").get<std::string>());
    } else if (type == "sysfs-empty") {
        c.write_sysfs(f.at("path").get<std::string>(), "");
    } else if (type == "sysfs-unreadable") {
        c.set_sysfs_unreadable(f.at("path").get<std::string>());
    } else {
        throw SimError("unknown fault type \"" + type + "\"");
    }
}

// Applies the sections in a fixed order, whatever their order in the file, because later ones
// build on earlier ones. Absent sections count as empty. When one throws, the sections before it
// stay applied.
void apply_all(Chassis &c, const json &s)
{
    // Checked first for a clear message: value() on an array or a number would throw a type error
    // from the library.
    if (!s.is_object())
        throw SimError("a scenario is a JSON object");
    // Removal comes before addition, so a bus named in both lists is taken away and then added
    // afresh.
    for (const auto &b : s.value("remove_buses", json::array()))
        c.remove_bus(static_cast<int>(number(b, "remove_buses")));
    for (const auto &b : s.value("buses", json::array())) {
        int n = static_cast<int>(number(b, "buses"));
        c.add_bus(n);
    }
    // Devices are removed before new ones are added, so a scenario can replace the device at an
    // address by naming it in both lists.
    for (const auto &d : s.value("remove_devices", json::array()))
        c.remove_device(bus_of(d, "remove_devices"), address(d, "remove_devices"));
    for (const auto &d : s.value("devices", json::array())) {
        int bus = bus_of(d, "devices");
        // A device's bus need not be listed under "buses"; it is added on first use.
        if (!c.has_bus(bus))
            c.add_bus(bus);
        c.add_device(bus, address(d, "devices"), make_device(d));
    }
    // Comes after the devices, so that it can also set registers of a device this scenario has
    // just added.
    for (const auto &r : s.value("registers", json::array())) {
        auto &regs = c.device<CpldRegisters>(bus_of(r, "registers"), address(r, "registers"));
        regs.set(static_cast<uint8_t>(field(r, "register", "registers")),
                 static_cast<uint8_t>(field(r, "value", "registers")));
    }
    if (s.contains("sysfs"))
        for (const auto &entry : s.at("sysfs").items()) {
            const std::string &path = entry.key();
            const json &text = entry.value();
            c.write_sysfs(path, text.get<std::string>());
        }
    if (s.contains("units")) {
        const auto &u = s.at("units");
        if (u.contains("fan_trays"))
            for (const auto &entry : u.at("fan_trays").items()) {
                const std::string &tray = entry.key();
                const json &state = entry.value();
                c.set_fan_tray(static_cast<int>(parse_number(tray)), unit_state(state));
            }
        if (u.contains("psus"))
            for (const auto &entry : u.at("psus").items()) {
                const std::string &psu = entry.key();
                const json &state = entry.value();
                c.set_psu(static_cast<int>(parse_number(psu)), unit_state(state));
            }
        if (u.contains("modules"))
            for (const auto &entry : u.at("modules").items()) {
                const std::string &port = entry.key();
                const json &state = entry.value();
                c.set_module(static_cast<int>(parse_number(port)), unit_state(state));
            }
        if (u.contains("fan_rpm"))
            for (const auto &entry : u.at("fan_rpm").items()) {
                const std::string &fan = entry.key();
                const json &rpm = entry.value();
                c.set_fan_rpm(static_cast<int>(parse_number(fan)),
                              static_cast<int>(number(rpm, "fan_rpm")));
            }
        // Has to follow "psus": set_psu gives the supply's fan a speed of its own, 0 or -1, and
        // would replace the one set here.
        if (u.contains("psu_fan_rpm"))
            for (const auto &entry : u.at("psu_fan_rpm").items()) {
                const std::string &psu = entry.key();
                const json &rpm = entry.value();
                c.psu_pmbus(static_cast<int>(parse_number(psu)))
                    .set_fan_rpm(static_cast<int>(number(rpm, "psu_fan_rpm")));
            }
    }
    // Runs after the unit states. Inserting a module marks it present and not failed, so an entry
    // here overrides a "removed" or "failed" given for the same port under "units".
    for (const auto &m : s.value("modules", json::array())) {
        int port = static_cast<int>(field(m, "port", "modules"));
        // Raw contents take precedence: "type" and "serial" are then not looked at. Without "dom"
        // an empty vector is passed, which insert_module takes as no second device.
        if (m.contains("eeprom")) {
            c.insert_module(port, bytes_of(m.at("eeprom")),
                            m.contains("dom") ? bytes_of(m.at("dom")) : std::vector<uint8_t>{});
        } else {
            // A type other than "qsfp" gives an SFP image. An empty serial lets insert_module make
            // one from the port number.
            std::string type = m.value("type", "sfp");
            c.insert_module(port, type == "qsfp" ? ModuleType::qsfp : ModuleType::sfp,
                            m.value("serial", std::string()));
        }
    }
    if (s.contains("temperatures"))
        for (const auto &entry : s.at("temperatures").items()) {
            const std::string &sensor = entry.key();
            const json &mdeg = entry.value();
            c.set_temperature(static_cast<int>(parse_number(sensor)),
                              static_cast<int>(number(mdeg, "temperatures")));
        }
    // An explicit null removes the reading, while an absent key leaves it alone. Where the switch
    // temperature is not available, a number is skipped without an error.
    if (s.contains("switch_temperature")) {
        if (s.at("switch_temperature").is_null())
            c.remove_switch_temperature();
        else if (Chassis::switch_temperature_available())
            c.set_switch_temperature(
                static_cast<int>(number(s.at("switch_temperature"), "switch_temperature")));
    }
    // Faults go last because earlier sections would undo them: set_psu overwrites the
    // not-answering flags of a supply's addresses, and a sysfs write would fill a file that a
    // fault had emptied.
    for (const auto &f : s.value("faults", json::array()))
        apply_fault(c, f);
}

} // namespace

// Parsing and applying are caught apart so that the message tells broken JSON from a key of the
// wrong type. Either way the caller sees a SimError.
void apply_scenario(Chassis &chassis, const std::string &json_text)
{
    json s;
    try {
        s = json::parse(json_text);
    } catch (const json::exception &e) {
        throw SimError(std::string("scenario is not valid JSON: ") + e.what());
    }
    try {
        apply_all(chassis, s);
    } catch (const json::exception &e) {
        throw SimError(std::string("scenario: ") + e.what());
    }
}

void apply_scenario_file(Chassis &chassis, const std::string &path)
{
    std::ifstream in(path);
    if (!in)
        throw SimError("cannot read scenario file '" + path + "': " + std::strerror(errno));
    std::ostringstream ss;
    ss << in.rdbuf();
    // An empty file arrives here as empty text, which the parser reports as invalid JSON.
    apply_scenario(chassis, ss.str());
}

} // namespace vexa::sim
