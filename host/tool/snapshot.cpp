/*
 * Reads the switch through its platform library into one Snapshot, which the text and metrics
 * views format afterwards without the library. take_snapshot reads just the sections asked for and
 * stores each record beside its status, so one failed read does not stop the others;
 * failed_read_list gathers the failures later. The supplies are read before the fans because their
 * records name the fans they contain. Symbols fetched with maybe are tested for null, and their
 * users then give an empty answer. The hardware lock is taken section by section, not once for the
 * whole snapshot.
 */
#include "snapshot.hpp"

#include "hardware_lock.hpp"
#include "io/bounded_file.hpp"
#include "library_lookup.hpp"
#include "output.hpp"

#include "vexa/fani.h"
#include "vexa/ledi.h"
#include "vexa/onie.h"
#include "vexa/status.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace vexa::tool
{

namespace
{

// Must stay in the order of the Section enumeration: section_of turns an index into a Section and
// section_name does the reverse, so a new section needs its name at the matching position.
constexpr const char *section_names[] = {"eeprom", "cpld", "thermal", "fan", "psu", "led", "ports"};

// Keeps a field that is missing (a null pointer) apart from one that is there but empty.
std::optional<std::string> text_of(const char *field)
{
    if (field == nullptr)
        return std::nullopt;
    return std::string(field);
}

} // namespace

// Copies everything out of the decoded record, so the result stays valid after read_eeprom has
// released it.
OnieFields onie_fields(const onie_info_record &info)
{
    OnieFields f;
    f.product_name = text_of(info.product_name);
    f.part_number = text_of(info.part_number);
    f.serial_number = text_of(info.serial_number);
    f.manufacture_date = text_of(info.manufacture_date);
    f.label_revision = text_of(info.label_revision);
    f.platform_name = text_of(info.platform_name);
    f.onie_version = text_of(info.onie_version);
    f.manufacturer = text_of(info.manufacturer);
    f.country_code = text_of(info.country_code);
    f.vendor = text_of(info.vendor);
    f.diag_version = text_of(info.diag_version);
    f.service_tag = text_of(info.service_tag);
    char mac[24];
    std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", info.mac[0], info.mac[1],
                  info.mac[2], info.mac[3], info.mac[4], info.mac[5]);
    f.base_mac = mac;
    f.mac_range = info.mac_range;
    f.device_version = info.device_version;
    f.crc = info.crc;
    // The list is circular; at most as many nodes as a TlvInfo area can hold.
    const onie_list_links *head = &info.vendor_extensions;
    // The guard ends the walk after 1024 nodes should the links never come back to the head; a
    // null link ends it too.
    int guard = 0;
    for (const onie_list_links *l = head->next; l != nullptr && l != head && guard < 1024;
         l = l->next, ++guard) {
        // The address of the links is used as the address of the node, so the links must stay the
        // first member of onie_vendor_extension.
        const auto *ext = reinterpret_cast<const onie_vendor_extension *>(l);
        // Bounds the copy to the node's data: a negative size gives an empty extension, and one
        // that is too large is cut to the maximum.
        const int size = std::clamp(ext->size, 0, ONIE_VENDOR_EXTENSION_SIZE);
        f.vendor_extensions.emplace_back(ext->data, ext->data + size);
    }
    return f;
}

namespace
{

// Reads the raw bytes, decodes them, then makes both the structured fields and the library's own
// display from the one decoded record. A failed read returns before the decoder is called.
EepromView read_eeprom(const Platform &p)
{
    EepromView view;
    std::vector<uint8_t> bytes;
    view.status = p.system_eeprom(bytes);
    if (view.status < 0)
        return view;
    auto decode =
        p.need<int (*)(onie_info_record *, const uint8_t *, uint32_t)>("vexa_onie_decode");
    auto release = p.need<void (*)(onie_info_record *)>("vexa_onie_info_free");
    auto show = p.need<void (*)(const onie_info_record *, hux_pvs *)>("vexa_onie_show");
    onie_info_record info{};
    view.decode_status = decode(&info, bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Both results are made before the release below, as they read memory the record may own. The
    // release also runs after a failed decode.
    if (view.decode_status == ST_OK) {
        view.fields = onie_fields(info);
        view.text = p.capture([&](hux_pvs *pvs) { show(&info, pvs); });
    }
    release(&info);
    return view;
}

// The fans of the power supplies are their children, not top-level objects.
std::vector<oid> psu_fans(const std::vector<PsuView> &psus)
{
    // A child slot of 0 is skipped, as are children of other types. The fans come out in the order
    // of their supplies.
    std::vector<oid> fans;
    for (const PsuView &psu : psus)
        for (oid child : psu.record.hdr.children)
            if (child != 0 && OID_TYPE_GET(child) == OID_TYPE_FAN)
                fans.push_back(child);
    return fans;
}

} // namespace

// Gives the target speed from the sysfs file that the library's device table names for this fan,
// or nothing when the table, the entry or a usable number is missing. A missing target is not
// recorded as a failed read.
std::optional<int> chassis_fan_target(const Platform &p, oid id, uint32_t highest)
{
    const auto *devices =
        static_cast<const sys_fan_device_record *>(p.driver().symbol("sys_fan_devices__"));
    // The table is indexed by the fan's number and its length is not known here, so highest bounds
    // the index: with 8 as the highest, number 9 is refused before devices[9] is touched. Number 0
    // is refused too.
    const uint32_t n = OID_NUMBER_GET(id);
    if (devices == nullptr || n == 0 || n > highest || devices[n].device == nullptr ||
        devices[n].target == nullptr)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    const std::string path =
        std::string("/sys/bus/i2c/devices/") + devices[n].device + "/" + devices[n].target;
    if (!io::read_bounded_file(path, 64, io::file_kind::regular, bytes).empty())
        return std::nullopt;
    // The bytes carry no closing NUL of their own; the string supplies the one strtol needs to
    // stop at.
    std::string text(bytes.begin(), bytes.end());
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Refuses text without a number, negative values and values above 1000000, which also keeps
    // the cast to int exact. What follows the digits is ignored, so "5400\n" gives 5400.
    if (end == text.c_str() || v < 0 || v > 1000000)
        return std::nullopt;
    return static_cast<int>(v);
}

// The RX-loss and TX-fault signals of a port with a module, as far as the
// library has them for the port: RX loss from the bitmap, or from the
// port's control where the library has no bitmap; none for a port without
// the signal (model A's bitmap has no bits of its QSFP ports).
void read_signals(const Platform &p, bool rx_los_by_port, PortView &pv)
{
    auto supported = p.maybe<int (*)(int, port_control, int *)>("vexa_sfpi_control_supported");
    auto get = p.maybe<int (*)(int, port_control, int *)>("vexa_sfpi_control_get");
    if (supported == nullptr || get == nullptr)
        return;
    // read_ports already holds a HardwareLock when it calls this, so the lock has to allow being
    // taken again by its holder.
    const HardwareLock lock(p);
    // A query that fails counts as "not supported", so the signal is left out and no failure is
    // recorded.
    const auto has = [&](port_control control) {
        int yes = 0;
        return supported(pv.port, control, &yes) == ST_OK && yes != 0;
    };
    // A failed read leaves the value unset and keeps its status for failed_read_list. There is one
    // status for both signals, so a later failure replaces an earlier one.
    const auto read = [&](port_control control, std::optional<bool> &value) {
        int v = 0;
        const int rv = get(pv.port, control, &v);
        if (rv < 0)
            pv.signal_status = rv;
        else
            value = v != 0;
    };
    // read_ports has already put true or false here from the bitmap. Resetting turns the false of
    // a port that lacks the signal into "no reading", so that the metrics write no sample for it.
    if (!has(PORT_CONTROL_RX_LOS))
        pv.rx_los.reset();
    else if (rx_los_by_port)
        read(PORT_CONTROL_RX_LOS, pv.rx_los);
    if (has(PORT_CONTROL_TX_FAULT))
        read(PORT_CONTROL_TX_FAULT, pv.tx_fault);
}

namespace
{

// The port section is one operation on the hardware: the presence and RX
// loss as the modules' memories are read.
PortsView read_ports(const Platform &p)
{
    const HardwareLock lock(p);
    PortsView view;
    view.count = p.port_count();
    std::vector<bool> present, loss;
    view.presence_status = p.presence(present);
    view.rx_los_status = p.rx_los(loss);
    // Goes through every port, empty ones included, so that the view's entries are in ascending
    // order of port number from 0.
    for (int port = 0; port < view.count; ++port) {
        PortView pv;
        pv.port = port;
        // The status is tested before the vector is indexed, as its contents count only after a
        // successful read. If the presence failed, every port is taken as empty and no module is
        // read.
        pv.present = view.presence_status == ST_OK && present[static_cast<size_t>(port)];
        // Three outcomes: true or false from the bitmap, or unset when the bitmap could not be
        // had.
        if (view.rx_los_status == ST_OK && loss[static_cast<size_t>(port)])
            pv.rx_los = true;
        else if (view.rx_los_status == ST_OK)
            pv.rx_los = false;
        if (pv.present) {
            // Only a library without the bitmap is asked port by port; a bitmap that failed for
            // another reason is not retried through the controls.
            read_signals(p, view.rx_los_status == ST_UNSUPPORTED, pv);
            pv.memory = read_module(p, port, false);
            pv.eeprom_status = pv.memory->status;
            // Decoding needs a complete read, so a module with a failed status keeps its memory
            // and its failures but gets no decoded form.
            if (pv.eeprom_status == ST_OK)
                pv.module = pv.memory->decode();
        }
        view.ports.push_back(pv);
    }
    return view;
}

} // namespace

bool Snapshot::has(Section s) const
{
    return std::find(sections.begin(), sections.end(), s) != sections.end();
}

std::vector<std::string> Snapshot::failed_reads() const
{
    std::vector<std::string> out;
    for (const FailedRead &f : failed_read_list())
        out.push_back(f.what + ": " + status_text(f.status));
    return out;
}

// Walks the views already taken and reads nothing anew. The order is fixed by this function, not
// by the order in which the sections were asked for.
std::vector<Snapshot::FailedRead> Snapshot::failed_read_list() const
{
    std::vector<FailedRead> out;
    // Lets only negative statuses through, so the callers below can pass every status without
    // testing it.
    const auto failed = [&](const std::string &what, int status) {
        if (status < 0)
            out.push_back({what, status});
    };
    // Names an object by its full identifier in hexadecimal, with the description in brackets when
    // the library filled one in.
    const auto object = [&](const char *kind, oid id, const oid_header &hdr, int status) {
        const std::string text(hdr.description, strnlen(hdr.description, sizeof hdr.description));
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%08x", id);
        failed(std::string(kind) + " " + buf + (text.empty() ? "" : " (" + text + ")"), status);
    };
    if (eeprom) {
        failed("system EEPROM", eeprom->status);
        failed("system EEPROM decode", eeprom->decode_status);
    }
    if (cpld_status)
        failed("CPLD versions", *cpld_status);
    for (const auto &t : thermal)
        object("thermal sensor", t.id, t.record.hdr, t.status);
    for (const auto &f : fans)
        object("fan", f.id, f.record.hdr, f.status);
    for (const auto &p : psus)
        object("power supply", p.id, p.record.hdr, p.status);
    for (const auto &l : leds)
        object("LED", l.id, l.record.hdr, l.status);
    if (ports) {
        failed("presence bitmap", ports->presence_status);
        // A library without the bitmap is no failure, so ST_UNSUPPORTED is kept out although the
        // presence status is passed on as it is.
        if (ports->rx_los_status != ST_UNSUPPORTED)
            failed("RX-loss bitmap", ports->rx_los_status);
        for (const auto &port : ports->ports) {
            failed("module EEPROM of port " + std::to_string(port.port), port.eeprom_status);
            failed("RX-loss and TX-fault controls of port " + std::to_string(port.port),
                   port.signal_status);
            // These entries are failures already and are added without the sign test, so one port
            // can give several lines, each with its port number in front.
            if (port.memory)
                for (const ModuleMemory::Failure &f : port.memory->failures)
                    out.push_back({"port " + std::to_string(port.port) + ": " + f.what, f.status});
        }
    }
    return out;
}

// The match is exact and case-sensitive; an unknown word gives nothing, and the caller decides
// what to do with it.
std::optional<Section> section_of(const std::string &kind)
{
    for (size_t i = 0; i < std::size(section_names); ++i)
        if (kind == section_names[i])
            return static_cast<Section>(i);
    return std::nullopt;
}

const char *section_name(Section s)
{
    return section_names[static_cast<size_t>(s)];
}

// The order of the tests is the rule: a failed call makes the flags meaningless, and the failed
// flag counts only for a unit that is present. STATUS_FAILED without STATUS_PRESENT therefore
// gives "absent". The views compare these exact words, so changing one changes their branches.
std::string unit_state(int status, uint32_t record_status)
{
    if (status < 0)
        return "error";
    if (!(record_status & STATUS_PRESENT))
        return "absent";
    if (record_status & STATUS_FAILED)
        return "failed";
    return "ok";
}

// Looks the LED up in the model's table of fan trays, without the hardware. A tray whose led is 0
// is skipped, and an unknown platform or an LED of no tray gives an empty list.
std::vector<int> tray_led_fans(const Platform &platform, oid led)
{
    const host::ModelRow *row = host::model_of_platform(platform.name());
    if (row != nullptr)
        for (const host::TrayRow &t : row->units.trays)
            if (t.led != 0 && t.led == static_cast<int>(OID_NUMBER_GET(led)))
                return {t.fans.begin(), t.fans.end()};
    return {};
}

// Describes the fans of one tray, such as "fans 3 and 4 (Fan Tray 2)". The bracket is added only
// when the library's rows agree on the tray; otherwise the numbers stand alone. The list is
// expected to hold at least one fan, as take_snapshot ensures.
std::string fans_text(const Platform &platform, const std::vector<int> &fans)
{
    std::string numbers;
    // The last number is joined with "and", the ones between with commas: 1, 2, 3 gives "1, 2 and
    // 3", and a single number gets no joiner.
    for (size_t i = 0; i < fans.size(); ++i)
        numbers += (i == 0 ? "" : i + 1 == fans.size() ? " and " : ", ") + std::to_string(fans[i]);
    std::string out = (fans.size() == 1 ? "fan " : "fans ") + numbers;
    // The library's template rows ("Fan Tray 2, Left Fan"), which need no
    // hardware: the part before the first comma, when every fan has it.
    const auto *rows = static_cast<const fan_info_record *>(platform.driver().symbol("fans__"));
    auto valid = platform.maybe<int (*)(int)>("fan_id_valid");
    std::string tray;
    // If either symbol is missing the loop does not run, tray stays empty and the plain numbers
    // are returned. Each number is checked by fan_id_valid before it indexes the rows.
    for (size_t i = 0; rows != nullptr && valid != nullptr && i < fans.size(); ++i) {
        if (!valid(fans[i]))
            return out;
        const std::string d = description_of(rows[fans[i]].hdr);
        const size_t comma = d.find(", ");
        // The first fan sets the tray and each later one must match it: "Fan Tray 2, Left Fan"
        // followed by "Fan Tray 3, Left Fan" falls back to the numbers.
        if (comma == std::string::npos || (i > 0 && d.substr(0, comma) != tray))
            return out;
        tray = d.substr(0, comma);
    }
    return tray.empty() ? out : out + " (" + printable(tray) + ")";
}

std::string led_mode_name(uint32_t mode)
{
    switch (mode) {
    case LED_MODE_OFF:
        return "off";
    case LED_MODE_YELLOW:
        return "yellow";
    case LED_MODE_YELLOW_BLINKING:
        return "yellow-blinking";
    case LED_MODE_GREEN:
        return "green";
    case LED_MODE_GREEN_BLINKING:
        return "green-blinking";
    case LED_MODE_BLUE:
        return "blue";
    case LED_MODE_BLUE_BLINKING:
        return "blue-blinking";
    // A mode without a name here still shows its number, for example "mode-40".
    default:
        return "mode-" + std::to_string(mode);
    }
}

// Finds the states of an LED by building the name of its enumeration from the library's name for
// it: "FAN1" would give "master_fan1_led_state". An LED the library does not know gives no states.
std::vector<EnumEntry> led_states(const Platform &platform, oid led)
{
    auto name = platform.maybe<const char *(*)(int)>("led_id_name");
    auto valid = platform.maybe<int (*)(int)>("led_id_valid");
    const int n = static_cast<int>(OID_NUMBER_GET(led));
    if (name == nullptr || valid == nullptr || !valid(n))
        return {};
    std::string enumeration = "master_";
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (const char *c = name(n); c != nullptr && *c != '\0'; ++c)
        enumeration += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return platform.enumeration(enumeration + "_led_state");
}

// Translates a field value to a mode through the LED's row in the library's map. The first
// matching pair wins, and a value without a pair gives nothing, which compares unequal to every
// mode.
std::optional<uint32_t> led_state_mode(const Platform &platform, oid led, int field_value)
{
    const auto *maps = static_cast<const led_map_entry *>(platform.driver().symbol("maps__"));
    auto valid = platform.maybe<int (*)(int)>("led_id_valid");
    const int n = static_cast<int>(OID_NUMBER_GET(led));
    if (maps == nullptr || valid == nullptr || !valid(n))
        return std::nullopt;
    const led_map_entry &entry = maps[n];
    // The count comes from the library's data, so it is also held to the size of the pairs array.
    for (uint32_t i = 0; i < entry.count && i < LED_MAP_PAIRS_MAX; ++i)
        if (entry.pairs[i].value == static_cast<uint32_t>(field_value))
            return entry.pairs[i].mode;
    return std::nullopt;
}

// Each section is read whole while the switch's hardware lock is held (other
// programs may run between sections): a section's records are of one moment.
Snapshot take_snapshot(const Platform &p, const std::vector<Section> &sections)
{
    Snapshot s;
    s.identity = {p.name(), p.driver().path(), p.interface_version()};
    s.sections = sections;
    // The object list is fetched once and of_type filters it for each section, keeping its order,
    // which becomes the order of display.
    const std::vector<oid> objects = p.objects();
    const auto of_type = [&](uint32_t type) {
        std::vector<oid> ids;
        for (oid id : objects)
            if (OID_TYPE_GET(id) == type)
                ids.push_back(id);
        return ids;
    };
    if (s.has(Section::eeprom))
        s.eeprom = read_eeprom(p);
    if (s.has(Section::cpld))
        s.cpld_status = p.cpld_versions(s.cpld_versions);
    if (s.has(Section::thermal)) {
        const HardwareLock lock(p);
        for (oid id : of_type(OID_TYPE_THERMAL)) {
            // The record starts zeroed and the view is stored whatever the status, so a sensor
            // that could not be read still appears, as an error.
            ThermalView t{id, 0, {}};
            t.status = p.thermal(id, t.record);
            s.thermal.push_back(t);
        }
    }
    // The supplies are read for their fans as well.
    std::vector<PsuView> psus;
    if (s.has(Section::psu) || s.has(Section::fan)) {
        const HardwareLock lock(p);
        for (oid id : of_type(OID_TYPE_PSU)) {
            PsuView v{id, 0, {}};
            v.status = p.psu(id, v.record);
            psus.push_back(v);
        }
    }
    if (s.has(Section::fan)) {
        const HardwareLock lock(p);
        const std::optional<int> sys_max = p.config_int("SYS_FAN_RPM_MAX");
        const std::optional<int> psu_max = p.config_int("PSU_FAN_RPM_MAX");
        std::vector<oid> fans = of_type(OID_TYPE_FAN);
        // Taken over the top-level fans before the supplies' fans join the list: the device table
        // is for chassis fans, so the others must not raise its bound.
        uint32_t highest = 0;
        for (oid id : fans)
            highest = std::max(highest, OID_NUMBER_GET(id));
        const std::vector<oid> of_psus = psu_fans(psus);
        fans.insert(fans.end(), of_psus.begin(), of_psus.end());
        for (oid id : fans) {
            FanView f{id, 0, {}};
            // Membership in the supplies' children decides which maximum speed applies and whether
            // a controller target is looked up.
            f.psu_fan = std::find(of_psus.begin(), of_psus.end(), id) != of_psus.end();
            f.status = p.fan(id, f.record);
            f.max_rpm = f.psu_fan ? psu_max : sys_max;
            if (!f.psu_fan)
                f.target_rpm = chassis_fan_target(p, id, highest);
            s.fans.push_back(f);
        }
    }
    // Supplies read only for their fans stay out of the snapshot; show_metrics walks s.psus
    // without checking the sections and would report them.
    if (s.has(Section::psu))
        s.psus = psus;
    if (s.has(Section::led)) {
        const HardwareLock lock(p);
        for (oid id : of_type(OID_TYPE_LED)) {
            LedView l{id, 0, {}, {}};
            l.status = p.led(id, l.record);
            // The states are tried in order and the first whose mode equals the one read gives the
            // name, so of two states sharing a mode the earlier is shown. Without a match the
            // state stays empty.
            if (l.status == ST_OK) {
                // The state's name: the field value that the mode comes from.
                for (const EnumEntry &e : led_states(p, id))
                    if (l.state.empty() && led_state_mode(p, id, e.value) == l.record.mode)
                        l.state = e.name;
            }
            l.fans = tray_led_fans(p, id);
            if (!l.fans.empty())
                l.fans_shown = fans_text(p, l.fans);
            s.leds.push_back(l);
        }
    }
    // No lock is taken here, since read_ports holds its own for the whole section.
    if (s.has(Section::ports))
        s.ports = read_ports(p);
    return s;
}

} // namespace vexa::tool
