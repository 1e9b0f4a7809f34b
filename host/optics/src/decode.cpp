// The decoder's entry: what kind of memory this is, and the decoder of its
// standard.
#include "standards.hpp"
#include "tables.hpp"

#include <algorithm>

namespace vexa::optics
{

namespace
{

constexpr size_t eeprom_size = 256;

// Binary search, so tables::identifiers() must stay sorted by ascending code. It stops at the
// first row not below the code, which may be a higher code or the end, hence the equality test;
// null means the code has no row.
const tables::IdentifierRow *identifier_row(uint8_t code)
{
    const auto rows = tables::identifiers();
    const auto at =
        std::lower_bound(rows.begin(), rows.end(), code,
                         [](const tables::IdentifierRow &r, uint8_t c) { return r.code < c; });
    return at != rows.end() && at->code == code ? &*at : nullptr;
}

std::vector<uint8_t> copy(const std::optional<std::span<const uint8_t>> &bytes)
{
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>{};
}

} // namespace

std::string identifier_name(uint8_t identifier)
{
    if (const tables::IdentifierRow *row = identifier_row(identifier))
        return row->name;
    return identifier >= 0x80 ? "Vendor specific" : "Reserved";
}

Module decode(const Memory &memory)
{
    Module m;
    // The raw bytes are copied before the first check, so a rejected module still hands back what
    // was given.
    m.raw.lower.assign(memory.lower.begin(), memory.lower.end());
    m.raw.diagnostics = copy(memory.diagnostics);
    m.raw.threshold_page = copy(memory.threshold_page);
    m.raw.page01 = copy(memory.page01);
    const std::string none = "no module data decoded";
    // Set in advance so that each early return below leaves the sections with a reason; cleared
    // once a standard is chosen.
    m.diagnostics.note = m.thresholds.note = m.flags.note = m.status.note = none;

    const std::vector<uint8_t> &lower = m.raw.lower;
    if (lower.size() != eeprom_size) {
        m.verdict = Verdict::bad_size;
        m.statement = "the module memory given is " + std::to_string(lower.size()) +
                      " bytes, not the 256 bytes of device 0x50: not decoded";
        return m;
    }
    m.identity.identifier = Code{lower[0], identifier_name(lower[0])};
    // Tested before the identifier lookup, so a memory of one repeated byte is not judged by its
    // first byte. A single byte that differs from the fill is enough to go on.
    for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
        if (std::all_of(lower.begin(), lower.end(), [fill](uint8_t b) { return b == fill; })) {
            m.verdict = Verdict::blank;
            m.statement =
                "the EEPROM is blank (all 256 bytes " + detail::hex8(fill) + "): no module data";
            return m;
        }
    }
    const tables::IdentifierRow *row = identifier_row(lower[0]);
    // A row may name an identifier and still carry no standard; that ends the same way as a code
    // with no row.
    const Standard standard = row ? row->standard : Standard::none;
    if (standard == Standard::none) {
        m.verdict = Verdict::unknown_identifier;
        m.statement = "identifier " + detail::hex8(lower[0]) + " (" + m.identity.identifier.name +
                      ") is no SFF-8472, SFF-8636 or CMIS module: not decoded";
        return m;
    }
    // Set before the decoder runs, because withhold_all may turn the verdict to check_failed and
    // keeps the standard stored here.
    m.verdict = Verdict::decoded;
    m.identity.standard = standard;
    m.diagnostics.note = m.thresholds.note = m.flags.note = m.status.note = "";
    switch (standard) {
    case Standard::sff8472:
        detail::decode_sff8472(memory, m);
        break;
    case Standard::sff8636:
        detail::decode_sff8636(memory, m);
        break;
    case Standard::cmis:
        detail::decode_cmis(memory, m);
        break;
    case Standard::none:
        break;
    }
    // The verdict is tested again since the decoder may have changed it. A date code of 240315
    // becomes 2024-03-15; text after the sixth character is ignored, and a month of 13 leaves no
    // date.
    if (m.verdict == Verdict::decoded && m.identity.extended_fields)
        m.identity.date = [&]() -> std::optional<std::string> {
            const std::string &c = m.identity.date_code;
            // The length test has to come first: begin() + 6 would pass the end of a shorter
            // string.
            if (c.size() < 6 || !std::all_of(c.begin(), c.begin() + 6,
                                             [](char ch) { return ch >= '0' && ch <= '9'; }))
                return std::nullopt;
            const int month = (c[2] - '0') * 10 + (c[3] - '0');
            const int day = (c[4] - '0') * 10 + (c[5] - '0');
            if (month < 1 || month > 12 || day < 1 || day > 31)
                return std::nullopt;
            return "20" + c.substr(0, 2) + "-" + c.substr(2, 2) + "-" + c.substr(4, 2);
        }();
    return m;
}

Paging pages_to_read(std::span<const uint8_t> lower)
{
    Paging p;
    if (lower.size() != eeprom_size)
        return p;
    const tables::IdentifierRow *row = identifier_row(lower[0]);
    if (row == nullptr)
        return p;
    p.standard = row->standard;
    switch (p.standard) {
    // For example, 0x68 in byte 92 gives true, and 0x6C gives false because 0x04 is set.
    case Standard::sff8472:
        // Diagnostics implemented, reachable without an address change.
        p.diagnostics_device = (lower[92] & 0x40) && !(lower[92] & 0x04);
        break;
    case Standard::sff8636:
        // flat_memory is optional, so the star below tests its value, not its presence; a flat
        // module gets no pages to read.
        p.flat_memory = (lower[2] & 0x04) != 0;
        if (!*p.flat_memory)
            p.pages = {3};
        break;
    case Standard::cmis:
        p.flat_memory = (lower[2] & 0x80) != 0;
        if (!*p.flat_memory)
            p.pages = {1, 2};
        break;
    case Standard::none:
        break;
    }
    return p;
}

} // namespace vexa::optics

namespace vexa::optics::detail
{

// A zero field adds no entry. A field of 25 at 10 per unit is stored as 250; a field at max_field
// or above is also marked as "more", since the true length may exceed what the field can hold.
void add_length(Identity &identity, const char *medium, unsigned field, unsigned per_unit,
                const char *unit, unsigned max_field)
{
    if (field == 0)
        return;
    identity.lengths.push_back(Length{medium, Decimal{static_cast<long long>(field) * per_unit, 0},
                                      unit, field >= max_field});
}

// Identifier and standard are copied out before the identity is reset and then put back, so the
// result still says what kind of module failed while the other identity fields return to their
// defaults.
void withhold_all(Module &m, const CheckCode &failed)
{
    m.verdict = Verdict::check_failed;
    m.statement = "the base ID fields (" + failed.range + ") fail their check code (" +
                  failed.name + " at byte " + std::to_string(failed.offset) + ": " +
                  hex8(failed.stored) + " stored, " + hex8(failed.computed) +
                  " computed): the module data cannot be trusted and is not decoded";
    const Code identifier = m.identity.identifier;
    const Standard standard = m.identity.standard;
    m.identity = Identity{};
    m.identity.identifier = identifier;
    m.identity.standard = standard;
    const std::string none = "no module data decoded";
    m.diagnostics.note = m.thresholds.note = m.flags.note = m.status.note = none;
}

std::string because(const std::string &why)
{
    return why.empty() ? "" : " (" + why + ")";
}

// Lets a page through only at its exact size, so that fixed offsets into it stay in range. An
// absent page is passed over silently, a wrong size leaves a note. The result views the caller's
// bytes and must not outlive them.
std::optional<Bytes> page(Module &m, const std::optional<Bytes> &given, size_t size,
                          const char *what)
{
    if (!given)
        return std::nullopt;
    if (given->size() != size) {
        m.notes.push_back(std::string(what) + " given is " + std::to_string(given->size()) +
                          " bytes, not " + std::to_string(size) + ": not used");
        return std::nullopt;
    }
    return given;
}

} // namespace vexa::optics::detail
