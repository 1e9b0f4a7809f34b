// The code tables of SFF-8024, SFF-8472, SFF-8636 and CMIS that name what a
// module's bytes mean. Each table is a constexpr array sorted by code (or by
// byte, then bit from the highest), checked at compile time in tables.cpp.
// A bit without a name is known but not listed (it points to another field).
#pragma once

#include "optics/module.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace vexa::optics::tables
{

struct Name {
    uint8_t code;
    const char *name;
};

// A named bit: `offset` is the byte's address in the memory it lives in.
struct Bit {
    uint16_t offset;
    uint8_t bit;
    const char *name;
};

struct IdentifierRow {
    uint8_t code;
    const char *name;
    Standard standard;
};

// SFF-8024 table 4-1, with the management interface each module type uses
// where this decoder knows its layout.
std::span<const IdentifierRow> identifiers();
// SFF-8024 table 4-2, the SFF-8472 and the SFF-8636 column.
std::span<const Name> encodings_sff8472();
std::span<const Name> encodings_sff8636();
// SFF-8024 table 4-3.
std::span<const Name> connectors();
// SFF-8024 table 4-4.
std::span<const Name> extended_compliance();

// SFF-8472: extended identifier (byte 1), rate identifier (byte 13),
// compliance revision (byte 94), transceiver compliance codes (bytes 3-10
// and 62), cable compliance (byte 60 of passive and active cables),
// options (64-65), diagnostic monitoring type (92), enhanced options (93).
std::span<const Name> sff8472_extended_identifiers();
std::span<const Name> sff8472_rate_identifiers();
std::span<const Name> sff8472_revisions();
std::span<const Bit> sff8472_compliance();
std::span<const Bit> sff8472_passive_cable();
std::span<const Bit> sff8472_active_cable();
std::span<const Bit> sff8472_options();
std::span<const Bit> sff8472_diagnostic_type();
std::span<const Bit> sff8472_enhanced_options();

// SFF-8636: revision compliance (byte 1), Ethernet and other compliance codes (bytes
// 131-138), extended module codes (164), transmitter technology (147, upper
// four bits), options (193-195), diagnostic monitoring type (220),
// enhanced options (221).
std::span<const Name> sff8636_revisions();
std::span<const Bit> sff8636_compliance();
std::span<const Bit> sff8636_extended_module_codes();
std::span<const Name> sff8636_transmitter_technology();
std::span<const Bit> sff8636_options();
std::span<const Bit> sff8636_diagnostic_type();
std::span<const Bit> sff8636_enhanced_options();
// Maximum power of SFF-8636 power classes 1 to 7, tenths of a watt.
std::span<const uint8_t> sff8636_class_power();

// CMIS: module media type (byte 85), media interface technology (page 00h
// byte 212), module state (byte 3 bits 3-1).
std::span<const Name> cmis_media_types();
std::span<const Name> cmis_media_technology();
std::span<const Name> cmis_module_states();

// The name of `code` in `table`, or nullptr.
const char *find(std::span<const Name> table, uint8_t code);
// `code` with its name, or with what the standard says of codes outside
// the table: `reserved` below 0x80, "vendor specific" from 0x80 when
// `vendor_from_80`.
Code code(std::span<const Name> table, uint8_t code, bool vendor_from_80 = true);
// `code` with its name, or "not in the decoder's table" for a table that
// lists only the codes this decoder knows of a longer one.
Code listed(std::span<const Name> table, uint8_t code);
// The names of the bits of `table` that are set in `memory`, in the
// table's order; a set bit of a byte the table names but not that bit is
// listed as "byte B bit N (reserved)" when `reserved_too`.
std::vector<std::string> set_bits(std::span<const Bit> table, std::span<const uint8_t> memory,
                                  bool reserved_too = false);

} // namespace vexa::optics::tables
