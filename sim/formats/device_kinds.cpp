// The device kinds of scenarios and dumps (see device_kinds.hpp): every
// kind's scenario entry, dump entry and replay, one row each.
#include "formats/device_kinds.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace vexa::sim::device_kinds
{

namespace
{

using namespace json_node;

// Ties each device kind's name to the functions that build it from a scenario and carry its state
// to and from a dump. For a scenario, find() picks the row and its build function makes the
// device. For a dump, read_dump fills a DumpState::Device, and replay later puts that state on a
// live device. In the other direction dump_entry() finds the row by the device's type and has
// write_dump read the state with bus transactions through read_part(). Multiplexers have rows for
// building only.
std::string hex(unsigned value, int digits)
{
    char buf[16];
    // The digit count is a minimum that pads with zeros and never cuts: 7 with two digits gives
    // 0x07, and 0x3FF gives 0x3ff.
    std::snprintf(buf, sizeof buf, "0x%0*x", digits, value);
    return buf;
}

uint16_t word_of(const Node &n)
{
    return static_cast<uint16_t>(n.integer(0, 0xFFFF));
}

// A member that a dump records as null when its read failed.
template <class T, class Read> std::optional<T> unless_null(const Node &n, Read read)
{
    return n.json_value().is_null() ? std::nullopt : std::optional<T>(read(n));
}

// Register files: {"0x07": "0x63", ...}
template <class Set> void registers(const Node &n, Set set)
{
    for (const auto &[reg, value] : n.numbered(0, 255))
        set(static_cast<uint8_t>(reg), byte_of(value));
}

// What a program reading the part would get: the register (command, word
// address) written, then `size` bytes read, then the stop.
std::vector<uint8_t> read_part(Device &device, std::span<const uint8_t> address, std::size_t size)
{
    Access access;
    // Parts that implement packet error codes are addressed with one, as their regular clients
    // would do.
    access.pec = device.implements_pec();
    std::vector<uint8_t> bytes(size, 0);
    // The read is skipped when the write fails, but the stop below is sent either way, so the
    // device is not left in the middle of a transaction when the error is thrown.
    const bool ok = device.write(address, access) == 0 && device.read(bytes, access) == 0;
    device.stop();
    if (!ok)
        throw SimError("the device did not answer its reads");
    return bytes;
}

uint16_t read_word(Device &device, uint8_t command)
{
    const uint8_t address[] = {command};
    const std::vector<uint8_t> b = read_part(device, address, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8)); // SMBus: the low byte first
}

uint8_t read_byte(Device &device, uint8_t reg)
{
    const uint8_t address[] = {reg};
    return read_part(device, address, 1)[0];
}

// ---- eeprom

std::shared_ptr<Device> build_eeprom(const Node &d, const BuildChild &)
{
    d.allow({"bus", "address", "type", "size", "address_bytes", "write_protected", "page_size",
             "fill", "contents", "offset"});
    // The address width is read first because it limits the size: one byte of word address reaches
    // 256 bytes, two reach 65536.
    int width = static_cast<int>(d.integer_or("address_bytes", 1, 2, 1));
    std::size_t size =
        static_cast<std::size_t>(d.integer_or("size", 1, width == 1 ? 256 : 65536, 256));
    auto e = std::make_shared<Eeprom>(
        size, width, d.boolean_or("write_protected", false),
        static_cast<std::size_t>(d.integer_or("page_size", 0, static_cast<long>(size), 0)));
    // The fill goes in before the contents, so that the contents overwrite it and the fill remains
    // only around them.
    if (d.has("fill"))
        e->fill(byte_of(d.at("fill")));
    if (d.has("contents")) {
        std::vector<uint8_t> bytes = bytes_of(d.at("contents"));
        // The offset is at most size - 1, which keeps the unsigned subtraction below from
        // wrapping. In a memory of 256 bytes, offset 250 leaves room for 6 bytes, and a seventh is
        // an error.
        std::size_t offset =
            static_cast<std::size_t>(d.integer_or("offset", 0, static_cast<long>(size) - 1, 0));
        if (bytes.size() > size - offset)
            d.at("contents")
                .fail(std::to_string(bytes.size()) + " bytes from offset " +
                      std::to_string(offset) + " do not fit an EEPROM of " + std::to_string(size) +
                      " bytes");
        e->set_contents(bytes, offset);
    } else if (d.has("offset")) {
        // An offset alone would have no effect, so it is reported instead of being ignored.
        d.at("offset").fail("an offset without \"contents\"");
    }
    return e;
}

// A dump holds the first 256 bytes, as read from word address 0.
constexpr std::size_t dumped_eeprom_bytes = 256;
// device_of() accepts these keys in a dump entry besides the common ones. Keep the list in step
// with what read_eeprom() looks up and write_eeprom() writes, or a dump written here could not be
// read back. The same holds for the member lists of the other kinds.
constexpr std::string_view eeprom_members[] = {"bytes"};

void read_eeprom(const Node &d, DumpState::Device &out)
{
    const Node bytes = d.at("bytes");
    out.bytes = bytes_of(bytes);
    if (out.bytes.size() > dumped_eeprom_bytes)
        bytes.fail(std::to_string(out.bytes.size()) + " bytes: the memory holds " +
                   std::to_string(dumped_eeprom_bytes));
}

// Like the other replay functions, this returns false for a device of another kind instead of
// throwing, since replay_device() knows the bus and address for the message.
bool replay_eeprom(Device &device, const DumpState::Device &d)
{
    auto *eeprom = dynamic_cast<Eeprom *>(&device);
    if (eeprom != nullptr)
        eeprom->set_contents(d.bytes);
    return eeprom != nullptr;
}

json write_eeprom(Device &device)
{
    auto *eeprom = dynamic_cast<Eeprom *>(&device);
    if (eeprom == nullptr)
        return nullptr;
    // Only as many zeros are sent as the part has word address bytes. On such memories a byte
    // after the word address is data to store, so a second zero sent to a part with one address
    // byte would be a write.
    const uint8_t address[2] = {0, 0};
    const std::vector<uint8_t> bytes =
        read_part(device, std::span(address, static_cast<std::size_t>(eeprom->address_bytes())),
                  std::min(eeprom->size(), dumped_eeprom_bytes));
    std::string text;
    // Bytes are joined with single spaces and without their 0x prefix: 0x0A and 0xFF become "0a
    // ff".
    for (uint8_t b : bytes)
        text += (text.empty() ? "" : " ") + hex(b, 2).substr(2);
    return json{{"bytes", text}};
}

// ---- register files: CPLDs and the board's sensor chip

std::shared_ptr<Device> build_cpld(const Node &d, const BuildChild &)
{
    d.allow({"bus", "address", "type", "name", "fill", "registers", "read_only", "pec"});
    // The register count is fixed at 256, so every one-byte register number from the entry has a
    // place.
    auto c = std::make_shared<CpldRegisters>(d.has("name") ? d.at("name").text() : "cpld", 256,
                                             static_cast<uint8_t>(d.integer_or("fill", 0, 255, 0)));
    if (d.has("registers"))
        registers(d.at("registers"), [&](uint8_t r, uint8_t v) { c->set(r, v); });
    if (d.has("read_only"))
        registers(d.at("read_only"), [&](uint8_t r, uint8_t m) { c->set_read_only(r, m); });
    c->set_pec(d.boolean_or("pec", false));
    return c;
}

std::shared_ptr<Device> build_sensor_chip(const Node &d, const BuildChild &)
{
    d.allow({"bus", "address", "type", "registers"});
    auto t = std::make_shared<MultiTempSensor>();
    if (d.has("registers"))
        registers(d.at("registers"), [&](uint8_t r, uint8_t v) { t->set(r, v); });
    return t;
}

// Shared by the CPLD and the sensor chip, whose dump entries have the same form and use the same
// three functions.
constexpr std::string_view register_members[] = {"registers"};

// A register whose read failed is recorded as null and keeps its value.
void read_registers(const Node &d, DumpState::Device &out)
{
    for (const auto &[reg, value] : d.at("registers").numbered(0, 255))
        out.registers[static_cast<uint8_t>(reg)] =
            unless_null<uint8_t>(value, [](const Node &n) { return byte_of(n); });
}

bool replay_registers(Device &device, const DumpState::Device &d)
{
    // The sensor chip's row uses this function as well, so its replay works only as long as
    // MultiTempSensor is derived from CpldRegisters. write_registers() relies on the same cast.
    auto *regs = dynamic_cast<CpldRegisters *>(&device);
    if (regs != nullptr)
        for (const auto &[reg, value] : d.registers)
            if (value)
                regs->set(reg, *value);
    return regs != nullptr;
}

json write_registers(Device &device)
{
    auto *regs = dynamic_cast<CpldRegisters *>(&device);
    if (regs == nullptr)
        return nullptr;
    json out = json::object();
    // Each register is fetched in a transaction of its own. The second bound keeps the number
    // within the single byte that selects a register on the bus.
    for (std::size_t reg = 0; reg < regs->count() && reg <= 0xFF; ++reg)
        out[hex(static_cast<unsigned>(reg), 2)] =
            hex(read_byte(device, static_cast<uint8_t>(reg)), 2);
    return json{{"registers", out}};
}

// ---- TMP75

std::shared_ptr<Device> build_tmp75(const Node &d, const BuildChild &)
{
    d.allow({"bus", "address", "type", "temperature"});
    // The register holds -128 to +127.9375 degrees.
    return std::make_shared<Tmp75Sensor>(
        static_cast<int>(d.integer_or("temperature", -128000, 127937, 30000)));
}

constexpr std::string_view tmp75_members[] = {"temperature_word", "config"};

// The temperature as an SMBus word read gets it (low byte first), the
// configuration register as a byte.
void read_tmp75(const Node &d, DumpState::Device &out)
{
    out.temperature_word = unless_null<uint16_t>(d.at("temperature_word"), word_of);
    out.config = unless_null<uint8_t>(d.at("config"), [](const Node &n) { return byte_of(n); });
}

bool replay_tmp75(Device &device, const DumpState::Device &d)
{
    auto *sensor = dynamic_cast<Tmp75Sensor *>(&device);
    if (sensor == nullptr)
        return false;
    // A member recorded as null leaves the sensor's present value alone; each of the two is
    // handled by itself.
    if (d.config)
        sensor->set_config(*d.config);
    // SMBus reads the word low byte first; the sensor sends its high byte first.
    if (d.temperature_word)
        sensor->set_raw(static_cast<uint16_t>((*d.temperature_word >> 8) |
                                              ((*d.temperature_word & 0xFF) << 8)));
    return true;
}

json write_tmp75(Device &device)
{
    if (dynamic_cast<Tmp75Sensor *>(&device) == nullptr)
        return nullptr;
    // read_word() takes the first byte as the low one, while the sensor sends its high byte first.
    // At 30 degrees the register holds 0x1E00 and the dump gets 0x001e, which replay_tmp75() swaps
    // back.
    return json{{"temperature_word", hex(read_word(device, 0x00), 4)},
                {"config", hex(read_byte(device, 0x01), 2)}};
}

// ---- PMBus supply

std::shared_ptr<Device> build_pmbus(const Node &d, const BuildChild &)
{
    d.allow({"bus", "address", "type", "max_rpm", "fan_rpm", "pec_required"});
    auto p =
        std::make_shared<PmbusPsu>(static_cast<int>(d.integer_or("max_rpm", 1, 1000000, 18000)));
    // A speed of 0 or more pins the fan, and -1 lets it follow the commanded duty.
    if (d.has("fan_rpm"))
        p->set_fan_rpm(static_cast<int>(d.integer("fan_rpm", -1, 1000000)));
    // Packet error codes are demanded unless the entry says otherwise, so a plain entry gives a
    // supply that refuses data writes without one.
    p->set_pec_required(d.boolean_or("pec_required", true));
    return p;
}

constexpr std::string_view pmbus_members[] = {"fan_speed_word", "fan_command"};

void read_pmbus(const Node &d, DumpState::Device &out)
{
    out.fan_speed_word = unless_null<uint16_t>(d.at("fan_speed_word"), word_of);
    out.fan_command = unless_null<uint16_t>(d.at("fan_command"), word_of);
}

// A recorded speed that is what the recorded command makes of the fan
// follows the command from then on; another stays as recorded.
bool replay_pmbus(Device &device, const DumpState::Device &d)
{
    auto *psu = dynamic_cast<PmbusPsu *>(&device);
    if (psu == nullptr)
        return false;
    if (d.fan_command)
        psu->set_fan_command(*d.fan_command);
    int duty = psu->fan_command() < 0 ? 0 : std::min(psu->fan_command(), 100);
    bool follows = d.fan_speed_word &&
                   *d.fan_speed_word == PmbusPsu::fan_speed_word(duty * psu->max_rpm() / 100);
    // Both overrides are set anew, so nothing from an earlier replay or scenario remains. A pinned
    // speed is released, and -1 in the next call makes the supply compute its speed word again.
    psu->set_fan_rpm(-1);
    psu->set_fan_speed_word(d.fan_speed_word && !follows ? *d.fan_speed_word : -1);
    return true;
}

json write_pmbus(Device &device)
{
    if (dynamic_cast<PmbusPsu *>(&device) == nullptr)
        return nullptr;
    // These reads send just a command byte, so they also work on a supply that requires packet
    // error codes. A speed word pinned by a replay comes back unchanged, which lets a replayed
    // dump be dumped again.
    return json{{"fan_speed_word", hex(read_word(device, PmbusPsu::READ_FAN_SPEED_1), 4)},
                {"fan_command", hex(read_word(device, PmbusPsu::FAN_COMMAND_1), 4)}};
}

// ---- multiplexers: {"channels": {"1": [device, ...]}}

std::shared_ptr<Device> build_mux(const Node &d, Mux::Chip chip, const BuildChild &child)
{
    d.allow({"bus", "address", "type", "channels"});
    // The child callback builds whatever stands on a channel, further multiplexers included, and
    // attach() files it under the address in its entry. When two entries share a channel and an
    // address, the later one replaces the earlier.
    auto m = std::make_shared<Mux>(chip);
    if (d.has("channels"))
        for (const auto &[channel, devices] : d.at("channels").numbered(0, 7))
            for (const Node &entry : devices.elements())
                m->attach(static_cast<int>(channel),
                          static_cast<uint16_t>(entry.integer("address", 0, 0x3FF)), child(entry));
    return m;
}

// The table's build column takes plain function pointers without a chip argument, so each chip
// needs a small function that passes its own.
std::shared_ptr<Device> build_pca9547(const Node &d, const BuildChild &child)
{
    return build_mux(d, Mux::Chip::pca9547, child);
}

std::shared_ptr<Device> build_pca9548(const Node &d, const BuildChild &child)
{
    return build_mux(d, Mux::Chip::pca9548, child);
}

// clang-format off
const Kind kinds[] = {
    // name                   older names    mux    scenario entry     dump members      dump entry read  replay            dump entry written
    {device_kind::eeprom,      {},            false, build_eeprom,      eeprom_members,   read_eeprom,     replay_eeprom,    write_eeprom},
    {device_kind::cpld,        {"registers"}, false, build_cpld,        register_members, read_registers,  replay_registers, write_registers},
    {device_kind::sensor_chip, {"multi-temp"},false, build_sensor_chip, register_members, read_registers,  replay_registers, write_registers},
    {device_kind::tmp75,       {},            false, build_tmp75,       tmp75_members,    read_tmp75,      replay_tmp75,     write_tmp75},
    {device_kind::pmbus,       {"pmbus-psu"}, false, build_pmbus,       pmbus_members,    read_pmbus,      replay_pmbus,     write_pmbus},
    {device_kind::pca9547,     {},            true,  build_pca9547,     {},               nullptr,         nullptr,          nullptr},
    {device_kind::pca9548,     {},            true,  build_pca9548,     {},               nullptr,         nullptr,          nullptr},
};
// clang-format on

} // namespace

std::span<const Kind> all()
{
    return kinds;
}

// Looks through the rows in order, comparing the current name before the older ones, so callers
// get the same row whichever name a document uses.
const Kind *find(std::string_view name)
{
    for (const Kind &kind : kinds) {
        if (name == kind.name)
            return &kind;
        // Unused places in the alias array are empty strings. Without the check for them, an empty
        // name would match the first row that has a free place.
        for (std::string_view alias : kind.aliases)
            if (!alias.empty() && name == alias)
                return &kind;
    }
    return nullptr;
}

// Relies on Device::type() returning a name from the table; a model whose type is not listed there
// has no kind and cannot be dumped.
const Kind *of(const Device &device)
{
    return find(device.type());
}

// With dumped_only set, the multiplexers are left out because their member list is empty.
// device_of() uses that form to tell the user which names a dump may contain.
std::string names(bool dumped_only)
{
    std::string list;
    for (const Kind &kind : kinds)
        if (!dumped_only || !kind.dump_members.empty())
            list += (list.empty() ? "" : ", ") + std::string(kind.name);
    return list;
}

json dump_entry(int bus, uint16_t address, Device &device)
{
    const Kind *kind = of(device);
    if (kind == nullptr || kind->write_dump == nullptr)
        throw SimError("a dump does not record a device of type " + device.type());
    // The common members come first, with the name from the table so that find() recognises it on
    // reading. The state members from write_dump are then merged in.
    json entry{{"bus", bus}, {"address", hex(address, 2)}, {"device", std::string(kind->name)}};
    entry.update(kind->write_dump(device));
    return entry;
}

} // namespace vexa::sim::device_kinds
