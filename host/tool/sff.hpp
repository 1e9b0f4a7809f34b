// What an optical module's memory says about it: the identity fields of an
// SFP/SFP+ module (SFF-8472, device 0x50) or of a QSFP module (SFF-8636,
// lower memory and upper page 00h), the check codes over their base and
// extended ID fields, the SFF-8024 identifier names, and the digital
// diagnostics of an SFP+ module (SFF-8472, device 0x51).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa::tool
{

struct ModuleIdentity {
    int identifier = 0;     // SFF-8024 identifier (byte 0)
    std::string type;       // "SFP/SFP+/SFP28", "QSFP28", ...
    std::string standard;   // "SFF-8472", "SFF-8636" or "" when unknown
    std::string vendor;     // trailing blanks removed
    std::string vendor_oui; // "00:90:65"
    std::string part_number;
    std::string revision;
    std::string serial;
    std::string date_code; // YYMMDD and lot
    bool base_checksum_ok = false;
    bool extended_checksum_ok = false;
};

// The identity read from a 256-byte page of device 0x50.
ModuleIdentity decode_identity(const std::vector<uint8_t> &page);

// SFF-8024 name of an identifier byte.
std::string identifier_name(int identifier);

// Digital diagnostics of an SFP+ module: the A2h page's real-time values,
// which are meaningful only when the A0h page says they are implemented and
// internally calibrated.
struct Diagnostics {
    bool implemented = false;
    bool internally_calibrated = false;
    double temperature_c = 0;
    double vcc_v = 0;
    double tx_bias_ma = 0;
    double tx_power_mw = 0;
    double rx_power_mw = 0;
};
Diagnostics decode_diagnostics(const std::vector<uint8_t> &a0, const std::vector<uint8_t> &a2);

// Lines of 16 bytes: "00: 03 04 07 ... |.....|".
std::string hexdump(const std::vector<uint8_t> &bytes);
// "03 04 07 ..." on one line, for dumps.
std::string hex_bytes(const std::vector<uint8_t> &bytes);

} // namespace vexa::tool
