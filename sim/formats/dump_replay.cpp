// Dumps of a switch's state replayed on the virtual chassis: the document is
// checked whole first (every error names its key), then put on a chassis of
// the dump's model: modules, then files, then the devices' contents, so that
// the CPLD registers as recorded (presence, RX loss, TX fault) win over what
// the cages would make of them.
#include "sim/dump.hpp"

#include "formats/device_kinds.hpp"
#include "formats/json_node.hpp"
#include "models/models.hpp"

namespace vexa::sim
{

namespace
{

using namespace json_node;

// Carries a dump from JSON text to a chassis in two steps. parse() turns the document into plain
// records of devices, files and modules without touching a chassis, and apply_dump() then replays
// those records through the replay functions. Each record keeps the path of its JSON entry as its
// key, so that an error during replay can still point to the place in the document. dump_device()
// works the other way and writes one live device as a dump entry.
constexpr std::size_t max_dump_size = 64u << 20;

// Fewer bytes than the memory holds are accepted and passed on without padding; only an excess is
// an error.
std::vector<uint8_t> page(const Node &n, std::size_t size)
{
    std::vector<uint8_t> bytes = bytes_of(n);
    if (bytes.size() > size)
        n.fail(std::to_string(bytes.size()) + " bytes: the memory holds " + std::to_string(size));
    return bytes;
}

// An entry of "i2c": its kind's state, or an error for a device that did
// not answer.
DumpState::Device device_of(const Node &d)
{
    DumpState::Device dev;
    dev.key = d.path();
    dev.bus = static_cast<int>(d.integer("bus", 0, 1023));
    dev.address = static_cast<uint16_t>(d.integer("address", 0, 0x3FF));
    const Node name = d.at("device");
    const device_kinds::Kind *kind = device_kinds::find(name.text());
    // Multiplexers are known kinds but have no dump members, so they are turned down here like
    // unknown names.
    if (kind == nullptr || kind->dump_members.empty())
        name.fail("unknown device \"" + name.text() + "\" (known: " + device_kinds::names(true) +
                  ")");
    // The table's name is stored even when the dump used an older one: "pmbus-psu" becomes the
    // name in that kind's row. replay_device() can then look the kind up again and count on
    // finding it.
    dev.device = std::string(kind->name);
    // An entry with an error may not carry state members as well. The reason must be text but is
    // not kept; only answering matters for the replay.
    if (d.has("error")) {
        d.allow({"bus", "address", "device", "name", "error"});
        d.at("error").text();
        dev.answering = false;
        return dev;
    }
    d.allow({"bus", "address", "device", "name"}, kind->dump_members);
    kind->read_dump(d, dev);
    return dev;
}

DumpState::File file_of(const std::string &path, const Node &f)
{
    DumpState::File file;
    file.key = f.path();
    file.path = path;
    // Searching backwards from position 0 tests the start of the path only, so "/sys/" further
    // inside a path does not count.
    if (path.rfind("/sys/", 0) != 0 && path != "/var/run/broadcom/temp0")
        f.fail("only files under /sys/ and /var/run/broadcom/temp0 can be replayed");
    f.allow({"text", "bytes", "missing", "unreadable"});
    // The first of the four keys that is present decides and the others are not looked at. This
    // branch sets no kind, so it depends on a new File starting out as Kind::text.
    if (f.has("text")) {
        file.text = f.at("text").text();
    } else if (f.has("bytes")) {
        file.kind = DumpState::File::Kind::bytes;
        file.bytes = page(f.at("bytes"), 65536);
    } else if (f.has("missing")) {
        // A false here would contradict the entry itself, so it is an error and not read as a file
        // that exists.
        if (!f.at("missing").boolean())
            f.at("missing").fail("a file is recorded as missing with true");
        file.kind = DumpState::File::Kind::missing;
    } else if (f.has("unreadable")) {
        f.at("unreadable").text();
        file.kind = DumpState::File::Kind::unreadable;
    } else {
        f.fail("a file has \"text\", \"bytes\", \"missing\" or \"unreadable\"");
    }
    return file;
}

DumpState::Module module_of(const Node &m, int ports)
{
    DumpState::Module module;
    module.key = m.path();
    m.allow({"port", "eeprom", "dom", "error", "dom_error", "pages", "page_errors"});
    // The port is limited by the model's port count because apply_dump() uses it as an index
    // without checking again.
    module.port = static_cast<int>(m.integer("port", 0, ports - 1));
    // A null means the same as a missing key: the module's memory was not read. replay_module()
    // then shows the module as failed.
    if (m.has("eeprom") && !m.at("eeprom").json_value().is_null())
        module.eeprom = page(m.at("eeprom"), 256);
    if (m.has("dom") && !m.at("dom").json_value().is_null())
        module.dom = page(m.at("dom"), 256);
    // The upper halves of the pages the program could read, by number.
    if (m.has("pages"))
        for (const auto &[number, bytes] : m.at("pages").numbered(1, 255))
            module.pages[static_cast<int>(number)] = page(bytes, 128);
    // The reasons are checked to be text and then dropped, as the replay needs only the pages that
    // were read.
    if (m.has("page_errors"))
        for (const auto &[number, why] : m.at("page_errors").numbered(1, 255))
            why.text();
    return module;
}

// The module memory as the chassis takes it: SFP+ cages with both pages
// when the dump has both, QSFP cages with the upper pages the dump holds.
void replay_module(Chassis &c, const DumpState::Module &m)
{
    // The node holds no value, only the key of the entry, so that at_key() can name the entry when
    // the chassis rejects something inside.
    at_key(Node(nullptr, m.key), [&] {
        // The first page decides. With it the module is inserted, a missing dom page being passed
        // as empty; without it the port is marked failed, even if dom or upper pages were
        // recorded.
        if (m.eeprom)
            c.insert_module(
                m.port, ModuleImages{*m.eeprom, m.dom.value_or(std::vector<uint8_t>{}), m.pages});
        else
            c.set_module(m.port, UnitState::failed);
    });
}

std::optional<long> number_in(const std::string &text)
{
    try {
        // Files of this sort usually end in a newline, so trailing newlines and spaces are cut
        // first: "42000\n" gives 42000. Text that is not a number gives an empty result instead of
        // an error, and the caller decides what that means.
        std::string t = text;
        while (!t.empty() && (t.back() == '\n' || t.back() == ' '))
            t.pop_back();
        return parse_number(t);
    } catch (const SimError &) {
        return std::nullopt;
    }
}

void replay_file(Chassis &c, const DumpState::File &f)
{
    using Kind = DumpState::File::Kind;
    at_key(Node(nullptr, f.key), [&] {
        if (f.path.rfind("/sys/", 0) != 0) {
            // The switch-ASIC file; it exists only where the chassis can
            // mount its private directory.
            if (!Chassis::switch_temperature_available())
                return;
            // Only text can hold a number, so a file recorded as bytes or unreadable ends in the
            // error below. The range is checked before the cast to int, so that a large number is
            // reported and not cut short.
            std::optional<long> mdeg = f.kind == Kind::text ? number_in(f.text) : std::nullopt;
            if (f.kind == Kind::missing)
                c.remove_switch_temperature();
            else if (mdeg && *mdeg >= INT_MIN && *mdeg <= INT_MAX)
                c.set_switch_temperature(static_cast<int>(*mdeg));
            else
                throw SimError("the switch temperature file is replayed as a number or missing");
            return;
        }
        switch (f.kind) {
        case Kind::text:
            c.write_sysfs(f.path, f.text);
            break;
        case Kind::bytes:
            c.write_sysfs_binary(f.path, f.bytes);
            break;
        case Kind::missing:
            c.remove_sysfs(f.path);
            break;
        case Kind::unreadable:
            c.set_sysfs_unreadable(f.path);
            break;
        }
    });
}

// A chassis fan whose recorded speed is its recorded target follows its
// target from then on, as the fan does; one whose speed differs (a stalled
// or slow fan) keeps the recorded speed.
void replay_fan_speeds(Chassis &c, const DumpState &dump)
{
    // Fans are matched to recorded files by the paths the chassis gives for them, so a fan whose
    // files the dump lacks is left as it is.
    for (const auto &fan : c.fan_attributes()) {
        const DumpState::File *input = nullptr, *target = nullptr;
        for (const auto &f : dump.files()) {
            if (f.path == fan.input)
                input = &f;
            if (f.path == fan.target)
                target = &f;
        }
        // The measured speed is what gets replayed; a target without a readable speed file changes
        // nothing here.
        if (input == nullptr || input->kind != DumpState::File::Kind::text)
            continue;
        std::optional<long> rpm = number_in(input->text);
        // A target that is missing or not a number never equals the speed, so the fan then keeps
        // the recorded speed.
        std::optional<long> wanted = target && target->kind == DumpState::File::Kind::text
                                         ? number_in(target->text)
                                         : std::nullopt;
        // With speed and target both 9000 the fan is released with -1. With speed 0 and target
        // 9000 it stays pinned at 0, as a stalled fan should. Negative speeds are skipped.
        if (rpm && wanted && *rpm == *wanted) {
            c.set_fan_rpm(fan.fan, -1);
        } else if (rpm && *rpm >= 0 && *rpm <= INT_MAX) {
            // The recorded text is written after the speed is set, so it is what remains in the
            // file whatever set_fan_rpm() does to it.
            c.set_fan_rpm(fan.fan, static_cast<int>(*rpm));
            c.write_sysfs(fan.input, input->text); // exactly as recorded
        }
    }
}

void replay_device(Chassis &c, const DumpState::Device &d)
{
    at_key(Node(nullptr, d.key), [&] {
        std::shared_ptr<Device> found = c.find_device(d.bus, d.address);
        if (!found)
            throw SimError(Chassis::missing_device(d.bus, d.address, false));
        // A device that did not answer has no recorded state, so it is only silenced and its
        // contents stay as they were.
        if (!d.answering) {
            c.set_not_answering(d.bus, d.address);
            return;
        }
        // Clears a silence left by an earlier replay or setting, so that a device recorded as
        // answering does answer.
        c.set_not_answering(d.bus, d.address, false);
        // The lookup cannot give null and the row has a replay function, because device_of()
        // stored the table's own name and let only dumped kinds through. A false result means
        // another kind of device sits at this address.
        if (!device_kinds::find(d.device)->replay(*found, d))
            throw SimError(Chassis::missing_device(d.bus, d.address, true));
    });
}

} // namespace

std::string DumpState::model_name() const
{
    return models::of(model_).name;
}

DumpState DumpState::parse(const std::string &json_text)
{
    const json doc = parse_document(json_text, "dump");
    DumpState dump;
    try {
        Node root(doc, "", "dump");
        if (!doc.is_object())
            root.fail("a dump is a JSON object");
        // A document of another version would be read for what it is not.
        const std::string versions = "versions " + std::to_string(dump_schema_version_oldest) +
                                     " to " + std::to_string(dump_schema_version);
        if (!root.has("schema_version"))
            root.fail("missing \"schema_version\" (this chassis replays " + versions + ")");
        const Node version = root.at("schema_version");
        // The type test comes first so that a version given as text or a fraction gets this
        // message and not a conversion error from the JSON library.
        if (!version.json_value().is_number_integer() ||
            version.json_value().get<long long>() < dump_schema_version_oldest ||
            version.json_value().get<long long>() > dump_schema_version)
            version.fail(version.json_value().dump() + " is not a version this chassis replays (" +
                         versions + ")");
        Node platform = root.at("platform");
        dump.platform_ = platform.at("name").text();
        const models::Row *m = models::of_platform(dump.platform_);
        if (m == nullptr)
            platform.at("name").fail("no virtual chassis of platform \"" + dump.platform_ + "\"");
        // The model has to be known before the modules are read, since its port count limits their
        // port numbers.
        dump.model_ = m->model;
        // Unknown keys are refused inside "raw" but not beside it, so other top-level parts of a
        // dump are passed over.
        Node raw = root.at("raw");
        raw.allow({"i2c", "files", "modules"});
        if (raw.has("i2c"))
            for (const Node &d : raw.at("i2c").elements())
                dump.devices_.push_back(device_of(d));
        if (raw.has("files")) {
            const Node files = raw.at("files");
            if (!files.json_value().is_object())
                files.fail("expected an object of paths and their contents");
            // The keys are file paths, so the entries are walked directly and each gets a node
            // whose path is extended by hand for error messages.
            for (const auto &item : files.json_value().items())
                dump.files_.push_back(
                    file_of(item.key(), Node(item.value(), files.path() + "." + item.key())));
        }
        if (raw.has("modules"))
            for (const Node &mod : raw.at("modules").elements())
                dump.modules_.push_back(module_of(mod, m->layout->ports));
    } catch (const json::exception &e) {
        // Catches what the JSON library itself throws, so callers have a single error type to
        // handle.
        throw SimError(std::string("dump: ") + e.what());
    }
    return dump;
}

DumpState read_dump_file(const std::string &path)
{
    return DumpState::parse(read_document_file(path, "dump file", max_dump_size));
}

void apply_dump(Chassis &c, const DumpState &dump)
{
    // Checked before anything on the chassis changes. It also makes the port numbers fit, since
    // parse() limited them by the model of the dump.
    if (c.model() != dump.model())
        throw SimError("a dump of platform " + dump.platform() +
                       " is replayed on a chassis of its own model");
    std::vector<bool> listed(static_cast<std::size_t>(c.ports()), false);
    for (const auto &m : dump.modules()) {
        listed[static_cast<std::size_t>(m.port)] = true;
        replay_module(c, m);
    }
    // Ports without an entry are emptied, so modules from an earlier state of the chassis do not
    // survive next to those of the dump.
    for (int port = 0; port < c.ports(); ++port)
        if (!listed[static_cast<std::size_t>(port)])
            c.remove_module(port);
    for (const auto &f : dump.files())
        replay_file(c, f);
    // Has to follow the files, because it decides from the same recorded speeds and targets
    // whether a fan is pinned or released, and its writes must come last.
    replay_fan_speeds(c, dump);
    for (const auto &d : dump.devices())
        replay_device(c, d);
}

std::string dump_device(Chassis &c, int bus, uint16_t address)
{
    // The shared pointer keeps the device alive until the entry is written, even if it is detached
    // in the meantime.
    std::shared_ptr<Device> device = c.find_device(bus, address);
    if (!device)
        throw SimError(Chassis::missing_device(bus, address, false));
    // Read whole: no client moves the part's pointer between the reads.
    std::lock_guard lock(sim_lock());
    return device_kinds::dump_entry(bus, address, *device).dump();
}

} // namespace vexa::sim
