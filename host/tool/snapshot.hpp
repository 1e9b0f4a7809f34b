// What "show" reads from the platform: the identity, the decoded system
// EEPROM, the CPLD versions, every thermal sensor, fan, power supply and LED
// (the top-level objects and the power supplies' fans), and the optical
// ports. Each object keeps the status the library returned for it, so that
// the views can tell a failed read from an absent or failed unit.
#pragma once

#include "module_reader.hpp"
#include "platform.hpp"

#include <optional>
#include <string>
#include <vector>

struct onie_info_record;

namespace vexa::tool
{

enum class Section { eeprom, cpld, thermal, fan, psu, led, ports };

struct Identity {
    std::string platform;
    std::string library;
    int interface_version = 0;
};

// The system EEPROM's TlvInfo fields as the library decodes them.
struct OnieFields {
    std::optional<std::string> product_name, part_number, serial_number, manufacture_date,
        label_revision, platform_name, onie_version, manufacturer, country_code, vendor,
        diag_version, service_tag;
    std::string base_mac; // "00:00:00:00:00:00" when there is none
    int mac_range = 0;
    int device_version = 0;
    uint32_t crc = 0;
    std::vector<std::vector<uint8_t>> vendor_extensions;
};

// The fields of a decoded record.
OnieFields onie_fields(const ::onie_info_record &info);

struct EepromView {
    int status = 0;        // of reading the EEPROM
    int decode_status = 0; // of decoding it
    std::optional<OnieFields> fields;
    std::string text; // the library's own display of the record
};

struct ThermalView {
    oid id;
    int status;
    thermal_info_record record;
};

struct FanView {
    oid id;
    int status;
    fan_info_record record;
    bool psu_fan = false;          // the fan of a power supply
    std::optional<int> max_rpm;    // the library's configured maximum
    std::optional<int> target_rpm; // a chassis fan's target attribute
};

struct PsuView {
    oid id;
    int status;
    psu_info_record record;
};

struct LedView {
    oid id;
    int status;
    led_info_record record;
    std::string state;      // the library's name of the field value ("SOLID_GREEN"), or ""
    std::vector<int> fans;  // the fans a fan tray's LED shows, or none
    std::string fans_shown; // fans_text() of them, or ""
};

struct PortView {
    int port;
    bool present = false;
    // Receiver loss of signal: from the RX-loss bitmap, or where the library
    // has none, from the port's own control for a port with a module.
    std::optional<bool> rx_los;
    // Transmitter fault of a port with a module whose control the library reads.
    std::optional<bool> tx_fault;
    int signal_status = 0; // of reading the port's RX-loss and TX-fault controls
    int eeprom_status = 0; // of reading the module's memory (present ports)
    // What was read of the module (device 0x50, an SFP's A2h page; no upper
    // pages) and what it says.
    std::optional<ModuleMemory> memory;
    std::optional<optics::Module> module;
};

struct PortsView {
    int count = 0;
    int presence_status = 0;
    int rx_los_status = 0; // ST_UNSUPPORTED: the library has no RX-loss bitmap
    std::vector<PortView> ports;
};

struct Snapshot {
    Identity identity;
    std::vector<Section> sections; // what was read, in display order
    std::optional<EepromView> eeprom;
    std::optional<int> cpld_status;
    std::string cpld_versions;
    std::vector<ThermalView> thermal;
    std::vector<FanView> fans;
    std::vector<PsuView> psus;
    std::vector<LedView> leds;
    std::optional<PortsView> ports;

    bool has(Section s) const;
    // The library calls that returned a failure status: what was read
    // ("fan 0x03000003 (Fan Tray 2, Left Fan)") and the status.
    struct FailedRead {
        std::string what;
        int status;
    };
    std::vector<FailedRead> failed_read_list() const;
    // The same, each as "fan 0x03000003 (Fan Tray 2, Left Fan): ST_INTERNAL: ...".
    std::vector<std::string> failed_reads() const;
    int failures() const { return static_cast<int>(failed_read_list().size()); }
};

// The section names of "show KIND".
std::optional<Section> section_of(const std::string &kind);
const char *section_name(Section s);

// Reads the sections (all of them for "show").
Snapshot take_snapshot(const Platform &platform, const std::vector<Section> &sections);

// The mode names of the LED modes of vexa/records.h ("green-blinking").
std::string led_mode_name(uint32_t mode);
// The LED's own enumeration ("master_health_led_state" for LED "HEALTH"):
// its members' names and field values; empty when the library has none.
std::vector<EnumEntry> led_states(const Platform &platform, oid led);
// The mode that a state of that enumeration shows (through the library's
// LED register table maps__), or nullopt.
std::optional<uint32_t> led_state_mode(const Platform &platform, oid led, int field_value);

// The fans whose state the LED shows when it is a fan tray's LED (LED
// management sets it from them; the host's table of models has them from the
// board), else none.
std::vector<int> tray_led_fans(const Platform &platform, oid led);
// "fans 3 and 4 (Fan Tray 2)": the fans, and the tray their descriptions in
// the library's fan table share.
std::string fans_text(const Platform &platform, const std::vector<int> &fans);

// The target attribute of a chassis fan, through the library's table of the
// chassis fans' sysfs names (rows 1 to `highest`, the highest chassis fan;
// row 0 empty); nullopt when it cannot be read.
std::optional<int> chassis_fan_target(const Platform &platform, oid fan, uint32_t highest);

// The object's status as a word: "ok", "absent", "failed", or "error" when
// the library could not read it.
std::string unit_state(int status, uint32_t record_status);

} // namespace vexa::tool
