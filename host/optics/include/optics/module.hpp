// What an optical module's memory says about it, decoded from the bytes a
// program can read over the module's two-wire interface:
//
//   SFP/SFP+/SFP28 (SFF-8472): the A0h page (device 0x50, 256 bytes) and,
//   when the module has digital diagnostics, the A2h page (device 0x51).
//   QSFP/QSFP+/QSFP28 (SFF-8636) and QSFP-DD/OSFP/... (CMIS): lower memory
//   and upper page 00h (device 0x50 with page 00h selected, 256 bytes) and,
//   on paged memory only, the upper half of the threshold page (SFF-8636
//   page 03h, CMIS page 02h) and for CMIS the upper half of page 01h.
//
// A caller reads the 256 bytes at 0x50 first, asks `pages_to_read` which
// upper pages it may select (none on flat memory), reads those under the
// cross-process lock that covers page select and return to page 00h, and
// hands everything to `decode`. What could not be read stays absent and is
// reported as not available, never guessed.
//
// The record holds numbers only for what is a known module: a blank
// EEPROM, an identifier of no supported management interface, a memory of
// the wrong size or a failed check code gives a plain statement and
// withholds the numbers that the failure concerns. The raw bytes are always
// kept.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vexa::optics
{

// The management interface that lays out the memory.
enum class Standard { none, sff8472, sff8636, cmis };
// "SFF-8472", "SFF-8636", "CMIS"; "" for none.
const char *standard_name(Standard standard);

// What the decoder made of the memory as a whole.
enum class Verdict {
    decoded,            // a module of a known standard (parts may still be withheld: notes)
    blank,              // every byte 0x00 or every byte 0xFF
    unknown_identifier, // the identifier names no SFF-8472, SFF-8636 or CMIS module
    bad_size,           // not the 256 bytes of device 0x50
    check_failed,       // the check code over the base identity failed
};
// "decoded", "blank", "unknown_identifier", "bad_size", "check_failed".
const char *verdict_name(Verdict verdict);

// A code byte and its name in the standard's table ("0x07" -> "LC").
struct Code {
    uint8_t value = 0;
    std::string name;
};

// A decimal number as the hardware resolves it: value = scaled / 10^places.
struct Decimal {
    long long scaled = 0;
    int places = 0;
    double value() const;
    // "3.3000", "-5.00"; never "-0.00".
    std::string text() const;
};

// The measured quantities of a module, with their units.
enum class Quantity { temperature, vcc, tx_bias, tx_power, rx_power };
constexpr int quantity_count = 5;
// "temperature", "vcc", "tx_bias", "tx_power", "rx_power".
const char *quantity_key(Quantity quantity);
// "Temperature", "Vcc", "TX bias", "TX power", "RX power".
const char *quantity_label(Quantity quantity);
// "°C", "V", "mA", "mW", "mW".
const char *quantity_unit(Quantity quantity);

// One reading or threshold: temperature in °C (2 decimals), Vcc in V (4),
// bias in mA (3), optical power in mW (4) with dBm beside it (2). A power of
// zero is "no light" and has no dBm.
struct Reading {
    Quantity quantity = Quantity::temperature;
    Decimal value;
    std::optional<Decimal> dbm; // optical power above zero only
    bool no_light = false;      // optical power of zero
};

// A link length that the module supports over one medium.
struct Length {
    std::string medium; // "SMF", "OM3 50 um", "copper cable", ...
    Decimal value;      // in `unit`
    std::string unit;   // "km" or "m"
    bool more = false;  // the field's maximum: longer than `value`
};

// The nominal wavelength of an optical module, or what a copper cable
// complies with instead.
struct Wavelength {
    bool available = false;
    std::optional<Decimal> nm;           // nominal wavelength
    std::optional<Decimal> tolerance_nm; // SFF-8636 and CMIS: plus or minus
    std::vector<std::string> cable;      // copper cable compliance or attenuation
    std::string note;                    // why there is none
};

// SFF-8636 and CMIS module power class.
struct PowerClass {
    int power_class = 0;          // 1..8
    std::optional<Decimal> max_w; // maximum power consumption
};

// One CMIS application descriptor (lower memory bytes 86-117).
struct Application {
    int number = 0;
    uint8_t host_interface = 0;
    uint8_t media_interface = 0;
    int host_lanes = 0;
    int media_lanes = 0;
    uint8_t host_lane_options = 0;
};

// Text fields as the module holds them, trailing blanks and NUL padding
// removed; bytes that are no printable ASCII are kept as they are.
struct Identity {
    Code identifier;
    Standard standard = Standard::none;
    std::optional<std::string> revision_compliance; // SFF-8636 and CMIS byte 1
    std::optional<Code> extended_identifier;
    std::optional<Code> connector;
    std::vector<std::string> compliance; // every compliance code that is set, by name
    std::optional<Code> extended_compliance;
    std::optional<Code> encoding;
    std::optional<unsigned> nominal_mbd; // nominal signalling rate, MBd
    std::optional<unsigned> max_mbd;     // SFF-8472 upper margin, MBd
    std::optional<unsigned> min_mbd;     // SFF-8472 lower margin, MBd
    std::optional<Code> rate_identifier;
    std::vector<Length> lengths;
    Wavelength wavelength;
    std::optional<Code> transmitter_technology; // SFF-8636 byte 147, CMIS byte 212
    std::optional<Code> media_type;             // CMIS byte 85
    std::vector<Application> applications;      // CMIS
    std::string vendor;
    std::array<uint8_t, 3> oui{};
    std::string part_number;
    std::string revision;
    std::string serial;
    std::string date_code;               // YYMMDDLL as held
    std::optional<std::string> date;     // "2023-01-15" when the code holds a date
    std::optional<Code> diagnostic_type; // SFF-8472 byte 92, SFF-8636 byte 220
    std::vector<std::string> diagnostic_features;
    std::vector<std::string> options;          // SFF-8472 bytes 64-65, SFF-8636 193-195
    std::vector<std::string> enhanced_options; // SFF-8472 byte 93, SFF-8636 byte 221
    std::optional<Code> sff8472_compliance;    // SFF-8472 byte 94
    std::optional<PowerClass> power_class;
    std::optional<bool> cdr;    // SFF-8472: a retimer or CDR (byte 64 bit 3, both paths)
    std::optional<bool> tx_cdr; // SFF-8636: CDR present in the transmitter path
    std::optional<bool> rx_cdr; // SFF-8636: CDR present in the receiver path
    std::optional<bool> flat_memory;
    std::optional<int> max_case_temperature_c; // SFF-8636 byte 190
    bool extended_fields = true; // false: the extended ID fields failed their check code
};

// A check code over a range of the memory.
enum class CheckState { ok, failed, not_read, not_covered };
// "ok", "failed", "not read", "not covered".
const char *check_state_name(CheckState state);
struct CheckCode {
    std::string name;  // "CC_BASE"; for a range without one, what it is
    std::string range; // "A0h bytes 0-62"
    CheckState state = CheckState::not_covered;
    int offset = -1; // byte that holds the code, -1 for none
    uint8_t stored = 0;
    uint8_t computed = 0;
};

enum class Calibration { internal, external };

// One lane's monitors (SFP modules have lane 1 only).
struct LaneReadings {
    int lane = 1;
    std::optional<Reading> tx_bias;
    std::optional<Reading> tx_power;
    std::optional<Reading> rx_power;
};

struct Diagnostics {
    bool available = false;
    std::string note; // why the readings are not there (or only partly)
    std::optional<Calibration> calibration;
    std::optional<Reading> temperature;
    std::optional<Reading> vcc;
    std::vector<LaneReadings> lanes;
    std::string rx_power_type; // "average" or "OMA"
};

// High and low alarm and warning thresholds of one quantity.
struct Limits {
    Quantity quantity = Quantity::temperature;
    Reading high_alarm, low_alarm, high_warning, low_warning;
};
struct Thresholds {
    bool available = false;
    std::string note;
    std::vector<Limits> limits; // in the order of Quantity
};

// The alarm and warning flags of one quantity on one lane (0: the module).
struct FlagSet {
    Quantity quantity = Quantity::temperature;
    int lane = 0;
    bool high_alarm = false, low_alarm = false, high_warning = false, low_warning = false;
};
struct Flags {
    bool available = false;
    std::string note;
    std::vector<FlagSet> sets;
};

// Status bits of one lane; each only where the module reports it.
struct LaneStatus {
    int lane = 1;
    std::optional<bool> tx_disable;      // SFF-8472: the TX_DISABLE pin's state
    std::optional<bool> soft_tx_disable; // the software transmitter disable
    std::optional<bool> tx_fault;
    std::optional<bool> tx_los;
    std::optional<bool> rx_los;
};
struct Status {
    bool available = false;
    std::string note;
    std::optional<bool> data_ready;
    std::optional<std::string> module_state; // CMIS: "ModuleReady", ...
    std::vector<LaneStatus> lanes;
};

// One quantity out of its range.
struct OutOfRange {
    Quantity quantity = Quantity::temperature;
    int lane = 0;            // 0: the module as a whole
    bool alarm = false;      // an alarm, else a warning
    bool high = false;       // above the high limit, else below the low one
    bool from_flags = false; // the module's flag, else a reading against its threshold
};

// The bytes that were decoded, as they were given.
struct RawMemory {
    std::vector<uint8_t> lower;          // A0h, or lower memory + page 00h
    std::vector<uint8_t> diagnostics;    // A2h
    std::vector<uint8_t> threshold_page; // upper half of page 03h / 02h
    std::vector<uint8_t> page01;         // upper half of CMIS page 01h
};

struct Module {
    Verdict verdict = Verdict::bad_size;
    std::string statement;          // said plainly when the verdict is not `decoded`
    std::vector<std::string> notes; // what is withheld or not available, and why
    Identity identity;              // only the identifier unless `decoded`
    std::vector<CheckCode> check_codes;
    Diagnostics diagnostics;
    Thresholds thresholds;
    Flags flags;
    Status status;
    std::vector<OutOfRange> out_of_range;
    bool out_of_range_known = false; // flags or thresholds were there to tell
    RawMemory raw;
};

// What the caller could read; an empty optional is a page that was not read
// (or could not be read safely).
struct Memory {
    std::span<const uint8_t> lower;
    std::optional<std::span<const uint8_t>> diagnostics;    // SFF-8472 A2h, 256 bytes
    std::optional<std::span<const uint8_t>> threshold_page; // 128 bytes (bytes 128-255)
    std::optional<std::span<const uint8_t>> page01;         // CMIS, 128 bytes
    // Why what is left out was not read, said beside "not read" ("the
    // switch's hardware lock is not held"); empty: nothing to add.
    std::string diagnostics_not_read, pages_not_read;
};

Module decode(const Memory &memory);

// What the first 256 bytes at device 0x50 say about the rest of the memory.
struct Paging {
    Standard standard = Standard::none;
    std::optional<bool> flat_memory; // SFF-8636 and CMIS
    bool diagnostics_device = false; // SFF-8472 with diagnostics: read device 0x51
    std::vector<int> pages;          // upper pages worth selecting (none on flat memory)
};
Paging pages_to_read(std::span<const uint8_t> lower);

// The SFF-8024 name of an identifier byte.
std::string identifier_name(uint8_t identifier);

} // namespace vexa::optics
