// Builders of the EEPROM images that the virtual chassis carries: ONIE
// TlvInfo, the fixed FRU layout of fan trays and power supplies, and optical
// module memories (SFF-8472 for SFP+, SFF-8636 and CMIS for QSFP).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexa::sim
{

// What an optical module holds: the memory at device 0x50 (256 bytes: an
// SFP's A0h page, or a QSFP module's lower memory and upper page 00h), an
// SFP's diagnostics page at device 0x51 (A2h, 256 bytes; none: nothing
// answers there) and the upper pages of a QSFP module with paged memory
// besides page 00h, by number (the upper half of each, 128 bytes).
struct ModuleImages {
    std::vector<uint8_t> eeprom;
    std::vector<uint8_t> dom;
    std::map<int, std::vector<uint8_t>> pages;
};

} // namespace vexa::sim

namespace vexa::sim::images
{

// CRC-32 of ISO-HDLC / IEEE 802.3 (the TlvInfo checksum).
uint32_t crc32(const uint8_t *data, std::size_t size);

// One TlvInfo record: type and raw value bytes.
struct Tlv {
    uint8_t type;
    std::vector<uint8_t> value;
};
Tlv tlv_text(uint8_t type, const std::string &text);

// "TlvInfo\0", version 1, total length, the records, then the CRC-32 record
// (0xFE). The image is padded with 0xFF to `size` bytes (at least its length).
std::vector<uint8_t> tlvinfo(const std::vector<Tlv> &records, std::size_t size = 256);

// A plausible system EEPROM of a switch: product name, part and serial
// number, base MAC, manufacture date, platform name, ONIE version, MAC count,
// manufacturer, country, vendor and CRC.
std::vector<uint8_t> system_eeprom(const std::string &platform, const std::string &product,
                                   const std::string &serial);

// Fields of the fixed FRU layout (text fields are cut or zero-padded to their
// length; offsets 70..137 of a 256-byte image, the rest 0xFF).
struct FruFixed {
    std::string country = "CN";                // 70, 2
    std::string vendor_pn = "0FX8RW";          // 72, 6
    std::string mfg_id = "CET00";              // 78, 5
    uint8_t date_code[3] = {0x0E, 0x05, 0x14}; // 83, 3
    std::string sequence = "0042";             // 86, 4
    std::string ppid_rev = "A00";              // 90, 3
    std::string service_tag = "7XK2M1Q";       // 93, 7
    std::string part_number = "FT-M71F2B";     // 100, 10
    std::string part_number_rev = "A01";       // 110, 3
    uint8_t mfg_test[2] = {0x00, 0x01};        // 113, 2
    // 134..137: fan tray: number of fans, fan type, fab, fab;
    //           power supply: PSU type, fab, fab, 0xFF.
    uint8_t unit[4] = {2, 1, 0x01, 0x02};
};
std::vector<uint8_t> fru_fixed(const FruFixed &fields);

// TlvInfo FRU of a fan tray or power supply: part number (0x22), serial
// number (0x23) and the vendor extension (0xFD) text
// "581-FANTRAY-<type>-MAXRPM-<rpm>-FANS-<fans>-FF" or "581-PSU-...".
std::vector<uint8_t> fru_tlv_fan_tray(const std::string &part_number, const std::string &serial,
                                      int type, int max_rpm, int fans);
std::vector<uint8_t> fru_tlv_psu(const std::string &part_number, const std::string &serial,
                                 int type, int max_rpm, int fans);

// SFF-8472 SFP+ module: address 0x50 page (identifier 0x03, vendor texts,
// CC_BASE and CC_EXT check codes, diagnostics implemented, internally or
// externally calibrated) and address 0x51 page (thresholds, live
// temperature, Vcc, bias and powers, CC_DMI).
struct ModuleIdentity {
    std::string vendor = "TARN OPTICS";
    std::string part_number = "SFP-10G-SR";
    std::string serial = "TS0000000001";
    std::string revision = "A";
};
std::vector<uint8_t> sff8472_a0(const ModuleIdentity &id, bool externally_calibrated = false);
// Internally calibrated: 35 °C (or as given), 3.3 V, 6 mA, 0.55 mW TX and
// 0.48 mW RX.
std::vector<uint8_t> sff8472_a2(int temperature_millidegrees = 35000);
// The same raw counts with external calibration constants (A2h bytes
// 56-91): temperature slope 1, offset -5 °C (-1280 in 1/256 °C); Vcc slope
// 1, offset -100 (100 uV); bias slope 2, offset 0; TX power slope 0.5,
// offset 0; RX power Rx_PWR(1) = 2, the others 0. A reader that applies them
// finds 30 °C, 3.29 V, 12 mA, 0.275 mW and 0.96 mW.
std::vector<uint8_t> sff8472_a2_external(int raw_temperature_millidegrees = 35000);
// SFF-8636 QSFP module: lower memory 0..127 (identifier 0x11 QSFP28, status
// with the flat-memory bit when asked, temperature, voltage, the four lanes'
// monitors, TX disable byte 86, page select 127) and upper page 00h 128..255
// (identifier, vendor texts, wavelength, CC_BASE, CC_EXT).
std::vector<uint8_t> sff8636(const ModuleIdentity &id, int temperature_millidegrees = 38000,
                             bool flat_memory = false);
// Upper page 03h: the alarm and warning thresholds (temperature 75, -5, 70,
// 0 °C; Vcc 3.6, 3.0, 3.5, 3.1 V; RX power 2.0, 0.05, 1.6, 0.1 mW; TX bias
// 12, 2, 10, 3 mA; TX power 2.0, 0.1, 1.6, 0.2 mW; high alarm, low alarm,
// high warning, low warning each).
std::vector<uint8_t> sff8636_page03();
// CMIS module (identifier 0x1E, QSFP+ with CMIS; CMIS 5.0): lower memory
// (flat-memory bit, ModuleReady, temperature, Vcc, media type, one
// application) and upper page 00h (vendor texts, power class, connector,
// media technology, checksum). Paged: a 10 km single-mode optical module;
// flat: a 2 m passive copper cable without monitors.
std::vector<uint8_t> cmis(const ModuleIdentity &id, int temperature_millidegrees = 40000,
                          bool flat_memory = false);
// Upper pages 01h (SMF 10 km, 1310 nm +/- 6.5 nm, temperature, Vcc, bias,
// TX and RX power monitors, bias in 2 uA) and 02h (thresholds: temperature
// 80, -10, 75, -5 °C; Vcc 3.6, 3.0, 3.5, 3.1 V; TX power 2.0, 0.2, 1.6, 0.3
// mW; TX bias 15, 2, 12, 4 mA; RX power 2.0, 0.05, 1.6, 0.1 mW), each with
// its checksum in byte 255.
std::vector<uint8_t> cmis_page01();
std::vector<uint8_t> cmis_page02();

// The modules a scenario names by kind, whole.
enum class ModuleKind { sfp, sfp_external, qsfp, qsfp_flat, cmis, cmis_flat };
ModuleImages module_images(ModuleKind kind, const ModuleIdentity &id);
// Whether a module of the kind goes in an SFP+ cage (else a QSFP one).
bool is_sfp(ModuleKind kind);

} // namespace vexa::sim::images
