/*
 * Decodes raw module memory pages into identity and diagnostics values and formats pages as hex
 * text. The identifier in byte 0 selects one of two field layouts, and the same extraction and
 * check-code code then runs on either of them. Pages that are too short or of an unknown type give
 * default values instead of errors, so callers look at fields such as standard and implemented to
 * see what was decoded. The functions share only constant tables and keep no state between calls.
 */
#include "sff.hpp"

#include <cstdio>

namespace vexa::tool
{

namespace
{

// SFF-8024 table 4-1.
const char *const identifiers[] = {
    "Unknown",
    "GBIC",
    "Module soldered to motherboard",
    "SFP/SFP+/SFP28",
    "300 pin XBI",
    "XENPAK",
    "XFP",
    "XFF",
    "XFP-E",
    "XPAK",
    "X2",
    "DWDM-SFP/SFP+",
    "QSFP",
    "QSFP+",
    "CXP",
    "Shielded Mini Multilane HD 4X",
    "Shielded Mini Multilane HD 8X",
    "QSFP28",
    "CXP2",
    "CDFP (Style 1/Style 2)",
    "Shielded Mini Multilane HD 4X Fanout",
    "Shielded Mini Multilane HD 8X Fanout",
    "CDFP (Style 3)",
    "microQSFP",
    "QSFP-DD",
    "OSFP",
    "SFP-DD",
    "DSFP",
    "MiniLink x4",
    "MiniLink x8",
    "QSFP+ with CMIS",
};

// Where the identity fields lie in the two layouts.
struct Layout {
    // Copied into ModuleIdentity::standard, where a non-empty value tells callers that the other
    // fields were decoded.
    const char *standard;
    // Offsets from the start of the 256-byte page. Only the revision carries a size, because it is
    // the one field whose length differs between the layouts.
    size_t vendor, oui, part, revision, revision_size, serial, date;
    // Each check code covers the bytes from its start up to, but not including, the byte that
    // stores it.
    size_t base_start, base_check, extended_start, extended_check;
};

constexpr Layout sff8472 = {"SFF-8472", 20, 37, 40, 56, 4, 68, 84, 0, 63, 64, 95};
// Each offset is the SFF-8472 one plus 128, since these fields lie in the upper half of the page:
// vendor 20 becomes 148 and the base check code 63 becomes 191. The revision shrinks from 4
// characters to 2.
constexpr Layout sff8636 = {"SFF-8636", 148, 165, 168, 184, 2, 196, 212, 128, 191, 192, 223};

// ASCII field with the trailing blanks of its padding removed; bytes that
// are no printable ASCII show as '?'.
std::string text_field(const std::vector<uint8_t> &page, size_t offset, size_t size)
{
    std::string text;
    // Stops at the end of the page as well, so a short page gives a shorter text and no read
    // beyond it.
    for (size_t i = offset; i < offset + size && i < page.size(); ++i) {
        const uint8_t c = page[i];
        text += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    }
    // Runs after the replacement above, so trailing zero bytes have become '?' and stay visible.
    // Only real blanks are trimmed.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

bool checksum_ok(const std::vector<uint8_t> &page, size_t start, size_t check)
{
    // A page too short to hold the check code counts as a mismatch. This test also keeps the loop
    // in range, since it stops before check.
    if (check >= page.size())
        return false;
    unsigned sum = 0;
    for (size_t i = start; i < check; ++i)
        sum += page[i];
    // Only the low eight bits are compared: a sum of 0x1234 matches a stored 0x34.
    return (sum & 0xFF) == page[check];
}

// Most significant byte first, so 0x19 0x80 gives 0x1980. An offset whose second byte lies outside
// the page gives 0.
unsigned be16(const std::vector<uint8_t> &page, size_t offset)
{
    return offset + 1 < page.size() ? (page[offset] << 8) | page[offset + 1] : 0;
}

} // namespace

std::string identifier_name(int identifier)
{
    if (identifier >= 0 && static_cast<size_t>(identifier) < std::size(identifiers))
        return identifiers[identifier];
    // Reached for values outside the table, which ends at 0x1E: 0x1F to 0x7F and negative numbers
    // are "Reserved", and 0x80 upwards is "Vendor specific".
    return identifier >= 0x80 ? "Vendor specific" : "Reserved";
}

ModuleIdentity decode_identity(const std::vector<uint8_t> &page)
{
    ModuleIdentity id;
    if (page.empty())
        return id;
    id.identifier = page[0];
    id.type = identifier_name(id.identifier);
    const Layout *layout = nullptr;
    if (id.identifier == 0x03 || id.identifier == 0x0B)
        layout = &sff8472;
    else if (id.identifier == 0x0C || id.identifier == 0x0D || id.identifier == 0x11)
        layout = &sff8636;
    // The identifier and its name are kept even when no layout applies. The size test covers the
    // direct indexing of the OUI bytes below, which has no bounds check of its own.
    if (layout == nullptr || page.size() < 256)
        return id;
    id.standard = layout->standard;
    id.vendor = text_field(page, layout->vendor, 16);
    char oui[16];
    std::snprintf(oui, sizeof oui, "%02x:%02x:%02x", page[layout->oui], page[layout->oui + 1],
                  page[layout->oui + 2]);
    id.vendor_oui = oui;
    id.part_number = text_field(page, layout->part, 16);
    id.revision = text_field(page, layout->revision, layout->revision_size);
    id.serial = text_field(page, layout->serial, 16);
    id.date_code = text_field(page, layout->date, 8);
    id.base_checksum_ok = checksum_ok(page, layout->base_start, layout->base_check);
    id.extended_checksum_ok = checksum_ok(page, layout->extended_start, layout->extended_check);
    return id;
}

Diagnostics decode_diagnostics(const std::vector<uint8_t> &a0, const std::vector<uint8_t> &a2)
{
    Diagnostics d;
    // Both pages must be complete, because a0[92] is read without a check. Otherwise the defaults
    // are returned, with implemented false.
    if (a0.size() < 256 || a2.size() < 256)
        return d;
    // A0h byte 92: bit 6 diagnostics implemented, bit 5 internally calibrated.
    d.implemented = (a0[92] & 0x40) != 0;
    d.internally_calibrated = (a0[92] & 0x20) != 0;
    // The cast to int16_t restores the sign before scaling by 1/256 degree: 0x1980 is 6528 and
    // gives 25.5, while 0xFF80 is -128 and gives -0.5.
    d.temperature_c = static_cast<int16_t>(be16(a2, 96)) / 256.0;
    // Unsigned, in steps of 100 microvolts: 33000 gives 3.3 V.
    d.vcc_v = be16(a2, 98) * 100e-6;
    // Steps of 2 microamperes, so 3000 gives 6 mA. The two powers below count 0.1 microwatt, so
    // 5000 gives 0.5 mW.
    d.tx_bias_ma = be16(a2, 100) * 2e-3;
    d.tx_power_mw = be16(a2, 102) * 1e-4;
    d.rx_power_mw = be16(a2, 104) * 1e-4;
    return d;
}

std::string hexdump(const std::vector<uint8_t> &bytes)
{
    std::string out;
    char cell[24];
    for (size_t row = 0; row < bytes.size(); row += 16) {
        std::snprintf(cell, sizeof cell, "%02zx:", row);
        out += cell;
        std::string ascii;
        // The last row may be shorter than 16 bytes. It is not padded, so its text column then
        // starts further left.
        for (size_t i = row; i < row + 16 && i < bytes.size(); ++i) {
            std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
            out += cell;
            ascii += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
        }
        out += "    " + ascii + "\n";
    }
    return out;
}

std::string hex_bytes(const std::vector<uint8_t> &bytes)
{
    std::string out;
    char cell[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
        // The separator goes before each byte but the first, so the line has no trailing blank.
        if (i != 0)
            out += ' ';
        out += cell;
    }
    return out;
}

} // namespace vexa::tool
