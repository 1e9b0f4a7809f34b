// How a decoded module is shown: text for a person, JSON for programs and
// the samples a metrics exporter takes.
//
// Text fields from the module keep their bytes. In text, a byte that is no
// printable ASCII shows as \xNN. In JSON, each byte becomes the Unicode code
// point of the same number (ISO 8859-1): printable ASCII stays itself, 0xE9
// becomes U+00E9, a control byte U+00NN ("\u0001" once serialised), so that
// every byte is recovered by encoding the string back as ISO 8859-1.
//
// Numbers in JSON are the decimals the hardware resolves, as the doubles
// nearest to them (3.3 V is 33000 / 10^4, one rounding): nlohmann's shortest
// round-trip form writes them without binary noise ("vcc_v": 3.3). A JSON
// number has no trailing zeros; the text carries the fixed decimals
// ("3.3000 V").
#pragma once

#include "optics/module.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vexa::optics
{

// Lines of 16 bytes: offset, bytes, ASCII ("00: 03 04 07 ...    ...."); the
// offsets count from `first` (0x80 for the upper half of a page).
std::string hexdump(std::span<const uint8_t> bytes, size_t first = 0);
// "03 04 07 ..." on one line.
std::string hex_bytes(std::span<const uint8_t> bytes);
// A module's text field for a terminal: printable ASCII as is, every other
// byte as \xNN.
std::string printable(const std::string &field);

// "  Identifier:  0x03 (SFP/SFP+/SFP28)\n  Standard: ..." : the identity, the
// check codes and, for what is not a decoded module, the statement.
std::string identity_text(const Module &module);
// The readings, thresholds, flags, status bits and what is out of range.
std::string diagnostics_text(const Module &module);
// One line for a list of ports: "QSFP28  FINISAR CORP  FTL410QE2C  S/N X3
// (SFF-8636)"; or the statement's gist ("blank EEPROM").
std::string summary_text(const Module &module);

// The whole record.
nlohmann::json to_json(const Module &module);

// A sample for a metrics exporter: base units (°C, V, A, W), named and
// labelled the same way for every module; the caller adds the port label.
struct Metric {
    std::string name; // "vexa_module_temperature_celsius"
    std::string help;
    int lane = 0; // 0: a module-wide value, no lane label
    double value = 0;
    std::string text; // the value with the decimals the hardware resolves
};
// Nothing for a module that is not decoded or has no readings.
std::vector<Metric> metrics(const Module &module);

} // namespace vexa::optics
