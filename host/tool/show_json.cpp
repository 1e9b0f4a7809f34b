// "show" as the sections of a JSON document (host/schema/vexa-platform.schema.json).
#include "thresholds.hpp"
#include "views.hpp"

#include "vexa/status.h"

#include <cstring>

namespace vexa::tool
{

using nlohmann::json;

namespace
{

std::string text_of(const char *field, size_t size)
{
    // A field filled to its last byte has no terminating NUL, so the length is bounded by the
    // field's size.
    return std::string(field, strnlen(field, size));
}

// The fields every object has.
json object_json(oid id, int status, const oid_header &hdr, uint32_t record_status)
{
    // status is the result of the read, record_status the flags in the record. After a failed read
    // both present and failed are false, so a reader has to look at status before taking a false
    // present for an empty slot.
    return json{{"oid", oid_text(id)},
                {"number", OID_NUMBER_GET(id)},
                {"description", text_of(hdr.description, sizeof hdr.description)},
                {"state", unit_state(status, record_status)},
                {"status", status_name(status)},
                {"present", status >= 0 && (record_status & STATUS_PRESENT) != 0},
                {"failed", status >= 0 && (record_status & STATUS_FAILED) != 0}};
}

json optional_text(const std::optional<std::string> &text)
{
    return text ? json(*text) : json(nullptr);
}

json eeprom_json(const EepromView &e)
{
    // The first failure is the one shown: the read's status when the read failed, else the
    // decoder's.
    return json{{"status", status_name(e.status < 0 ? e.status : e.decode_status)},
                {"fields", e.fields ? onie_fields_json(*e.fields) : json(nullptr)}};
}

} // namespace

json onie_fields_json(const OnieFields &f)
{
    json ext = json::array();
    for (const auto &bytes : f.vendor_extensions)
        ext.push_back(hex_bytes(bytes));
    // Ten characters and the NUL fit the buffer; zero padding keeps the width, so 0x1a2b becomes
    // "0x00001a2b".
    char crc[16];
    std::snprintf(crc, sizeof crc, "0x%08x", f.crc);
    return json{{"product_name", optional_text(f.product_name)},
                {"part_number", optional_text(f.part_number)},
                {"serial_number", optional_text(f.serial_number)},
                {"base_mac", f.base_mac},
                {"mac_range", f.mac_range},
                {"manufacture_date", optional_text(f.manufacture_date)},
                {"device_version", f.device_version},
                {"label_revision", optional_text(f.label_revision)},
                {"platform_name", optional_text(f.platform_name)},
                {"onie_version", optional_text(f.onie_version)},
                {"manufacturer", optional_text(f.manufacturer)},
                {"country_code", optional_text(f.country_code)},
                {"vendor", optional_text(f.vendor)},
                {"diag_version", optional_text(f.diag_version)},
                {"service_tag", optional_text(f.service_tag)},
                {"vendor_extensions", ext},
                {"crc", crc}};
}

namespace
{

json led_json(const LedView &l)
{
    json j = object_json(l.id, l.status, l.record.hdr, l.record.status);
    json modes = json::array();
    for (uint32_t m = 0; m < 32; ++m)
        if (l.record.caps & LED_MODE_CAP(m))
            modes.push_back(led_mode_name(m));
    // After a failed read the mode keys are null, while modes still lists whatever bits the
    // record's caps holds.
    const bool ok = l.status >= 0;
    j["mode"] = ok ? json(led_mode_name(l.record.mode)) : json(nullptr);
    j["mode_value"] = ok ? json(l.record.mode) : json(nullptr);
    j["led_state"] = ok && !l.state.empty() ? json(l.state) : json(nullptr);
    j["modes"] = modes;
    j["fans"] = l.fans.empty() ? json(nullptr) : json(l.fans);
    return j;
}

json ports_json(const PortsView &p)
{
    json present = json::array(), loss = json::array(), fault = json::array(),
         modules = json::array();
    // Tells "no fault" from "not read": when some present port has a tx_fault value, the document
    // carries a list, which may be empty; when none has, it carries null. With ports 3 and 5
    // present and only port 3 read, as false, the result is [].
    bool reads_tx_fault = false;
    for (const PortView &port : p.ports) {
        if (port.present)
            present.push_back(port.port);
        // An empty cage has no signal to lose.
        if (port.present && port.rx_los.value_or(false))
            loss.push_back(port.port);
        if (port.present && port.tx_fault.value_or(false))
            fault.push_back(port.port);
        reads_tx_fault = reads_tx_fault || (port.present && port.tx_fault);
        if (!port.present)
            continue;
        modules.push_back(module_json(port));
    }
    // rx_los is null unless its status is ST_OK, so an empty list means that no present port was
    // seen to lose its signal.
    return json{{"count", p.count},
                {"presence_status", status_name(p.presence_status)},
                {"rx_los_status", status_name(p.rx_los_status)},
                {"present", present},
                {"rx_los", p.rx_los_status == ST_OK ? loss : json(nullptr)},
                {"tx_fault", reads_tx_fault ? fault : json(nullptr)},
                {"modules", modules}};
}

} // namespace

std::string fru_field(const char *field, size_t size)
{
    // Blanks are cut at the end only, so "AB 12  " becomes "AB 12" and a field of blanks becomes
    // the empty text.
    std::string t = text_of(field, size);
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

json platform_json(const Identity &identity)
{
    return json{{"name", identity.platform},
                {"library", identity.library},
                {"interface_version", identity.interface_version}};
}

json thermal_json(const ThermalView &t)
{
    json j = object_json(t.id, t.status, t.record.hdr, t.record.status);
    // A temperature is given only for a sensor that was read, is present and has not failed; null
    // otherwise keeps a leftover 0 from passing for 0 degrees.
    const bool reading =
        t.status >= 0 && (t.record.status & STATUS_PRESENT) && !(t.record.status & STATUS_FAILED);
    j["temperature_mc"] = reading ? json(t.record.temperature) : json(nullptr);
    // The record counts thousandths of a degree: 45500 gives 45.5.
    j["temperature_c"] = reading ? json(t.record.temperature / 1000.0) : json(nullptr);
    json thresholds = nullptr;
    if (const auto values = thresholds_of(t)) {
        thresholds = json::object();
        // Names and values are paired by index, so threshold_names and the array from
        // thresholds_of() have to keep the same order.
        for (size_t i = 0; i < values->size(); ++i)
            thresholds[std::string(threshold_names[i])] = (*values)[i];
    }
    j["thresholds_mc"] = thresholds;
    const Alarm alarm = alarm_of(t);
    j["alarm"] = alarm == Alarm::none ? json(nullptr) : json(std::string(alarm_name(alarm)));
    return j;
}

json fan_json(const FanView &f)
{
    json j = object_json(f.id, f.status, f.record.hdr, f.record.status);
    // A failed fan's record carries no speed (the library gives 0 for it).
    const bool reading =
        f.status >= 0 && (f.record.status & STATUS_PRESENT) && !(f.record.status & STATUS_FAILED);
    // A percentage needs the capability bit as well, so a fan can have an rpm and a null
    // percentage.
    const bool speed = reading && (f.record.caps & FAN_CAPS_PERCENTAGE);
    j["psu_fan"] = f.psu_fan;
    j["rpm"] = reading ? json(f.record.rpm) : json(nullptr);
    j["percentage"] = speed ? json(f.record.percentage) : json(nullptr);
    j["max_rpm"] = f.max_rpm ? json(*f.max_rpm) : json(nullptr);
    j["target_rpm"] = f.target_rpm ? json(*f.target_rpm) : json(nullptr);
    // With both bits set the first wins; with neither the type is null. The flags are looked at
    // whatever the read's status was.
    j["type"] = f.record.status & FAN_STATUS_TYPE_1   ? json(1)
                : f.record.status & FAN_STATUS_TYPE_2 ? json(2)
                                                      : json(nullptr);
    j["model"] = fru_field(f.record.model, sizeof f.record.model);
    j["serial"] = fru_field(f.record.serial, sizeof f.record.serial);
    return j;
}

json psu_json(const PsuView &p)
{
    json j = object_json(p.id, p.status, p.record.hdr, p.record.status);
    j["model"] = fru_field(p.record.model, sizeof p.record.model);
    j["serial"] = fru_field(p.record.serial, sizeof p.record.serial);
    j["kind"] = p.record.caps & PSU_CAPS_KIND_A   ? json("A")
                : p.record.caps & PSU_CAPS_KIND_B ? json("B")
                                                  : json(nullptr);
    // Each nonzero child is listed whatever its type, as the key is `children`; a 0 is an unused
    // slot.
    json fans = json::array();
    for (oid child : p.record.hdr.children)
        if (child != 0)
            fans.push_back(oid_text(child));
    j["children"] = fans;
    return j;
}

// Adds the sections to a document the caller has begun. For the lists, judged by s.has(), a
// missing key means that the section is not in the snapshot, an empty list that it is but holds no
// object. EEPROM, CPLD versions and ports are judged by whether their optional values are set.
void show_json(const Snapshot &s, json &doc)
{
    doc["platform"] = platform_json(s.identity);
    json sections = json::array();
    for (Section section : s.sections)
        sections.push_back(section_name(section));
    doc["sections"] = sections;
    if (s.eeprom)
        doc["system_eeprom"] = eeprom_json(*s.eeprom);
    // A negative status leaves versions null, so the key still shows that the read was tried.
    if (s.cpld_status)
        doc["cpld_versions"] =
            json{{"status", status_name(*s.cpld_status)},
                 {"versions", *s.cpld_status < 0 ? json(nullptr) : json(s.cpld_versions)}};
    if (s.has(Section::thermal)) {
        json list = json::array();
        for (const ThermalView &t : s.thermal)
            list.push_back(thermal_json(t));
        doc["thermal"] = list;
    }
    if (s.has(Section::fan)) {
        json list = json::array();
        for (const FanView &f : s.fans)
            list.push_back(fan_json(f));
        doc["fans"] = list;
    }
    if (s.has(Section::psu)) {
        json list = json::array();
        for (const PsuView &p : s.psus)
            list.push_back(psu_json(p));
        doc["psus"] = list;
    }
    if (s.has(Section::led)) {
        json list = json::array();
        for (const LedView &l : s.leds)
            list.push_back(led_json(l));
        doc["leds"] = list;
    }
    if (s.ports)
        doc["ports"] = ports_json(*s.ports);
    // Written whatever the sections are, so a reader can check one key for failed reads.
    doc["failures"] = s.failures();
}

} // namespace vexa::tool
