// CMIS modules (QSFP-DD, OSFP, QSFP+ with CMIS, ...): identity from lower
// memory and upper page 00h, module monitors and flags from lower memory,
// wavelength, lengths and the implemented monitors from page 01h and the
// thresholds from page 02h where the caller could read them. The lane
// monitors are on page 11h, which this decoder is not given.
#include "standards.hpp"
#include "tables.hpp"

#include <cstdio>

namespace vexa::optics::detail
{

namespace
{

// Lower memory.
constexpr size_t revision = 1, characteristics = 2, module_state = 3, module_flags = 9;
constexpr size_t temperature = 14, vcc = 16, media_type = 85, applications = 86;
// Upper page 00h.
constexpr size_t power = 200, cable_length = 202, connector = 203, attenuation = 204;
constexpr size_t media_technology = 212, checksum = 222;
// Page 01h and page 02h, as offsets into their upper halves.
constexpr size_t p1_lengths = 132 - 128, p1_wavelength = 138 - 128, p1_tolerance = 140 - 128;
constexpr size_t p1_monitors = 159 - 128, p1_lane_monitors = 160 - 128, p1_checksum = 255 - 128;
constexpr size_t p2_checksum = 255 - 128;

constexpr uint8_t passive_copper = 0x03;

void identity(Bytes m, Identity &id)
{
    namespace t = tables;
    char rev[16];
    std::snprintf(rev, sizeof rev, "%u.%u", m[revision] >> 4, m[revision] & 0x0F);
    id.revision_compliance = rev;
    id.flat_memory = bit(m, characteristics, 7);
    id.media_type = t::code(t::cmis_media_types(), m[media_type], false);
    if (m[media_type] >= 0x40 && m[media_type] <= 0x8F)
        id.media_type->name = "Custom";

    // Application descriptors: four bytes each, up to the first unused one
    // (host interface code 0xFF, or 0x00).
    for (int i = 0; i < 8; ++i) {
        const size_t at = applications + 4 * i;
        if (m[at] == 0xFF || m[at] == 0x00)
            break;
        id.applications.push_back(
            Application{i + 1, m[at], m[at + 1], m[at + 2] >> 4, m[at + 2] & 0x0F, m[at + 3]});
    }

    id.vendor = text_field(m, 129, 16);
    id.oui = {m[145], m[146], m[147]};
    id.part_number = text_field(m, 148, 16);
    id.revision = text_field(m, 164, 2);
    id.serial = text_field(m, 166, 16);
    id.date_code = text_field(m, 182, 8);

    // Byte 200 bits 7-5: power class less one; byte 201 the maximum power in
    // 0.25 W.
    id.power_class = PowerClass{1 + (m[power] >> 5), std::nullopt};
    if (m[power + 1] != 0)
        id.power_class->max_w = Decimal{m[power + 1] * 25, 2};

    // Byte 202: a cable's length, six bits of base times 0.1, 1, 10 or 100 m.
    if (const unsigned base = m[cable_length] & 0x3F; base != 0) {
        static constexpr int tenths_per_unit[] = {1, 10, 100, 1000};
        const long long tenths =
            base * static_cast<long long>(tenths_per_unit[m[cable_length] >> 6]);
        id.lengths.push_back(Length{"cable assembly", Decimal{tenths, 1}, "m", false});
    }
    id.connector = t::code(t::connectors(), m[connector]);
    id.transmitter_technology = t::listed(t::cmis_media_technology(), m[media_technology]);
    if (m[media_type] == passive_copper) {
        static constexpr const char *at[] = {"5 GHz", "7 GHz", "12.9 GHz", "25.8 GHz"};
        for (int i = 0; i < 4; ++i)
            if (m[attenuation + i] != 0)
                id.wavelength.cable.push_back("attenuation " + std::to_string(m[attenuation + i]) +
                                              " dB at " + at[i]);
    }
}

// Page 01h: link lengths, nominal wavelength (0.05 nm) and tolerance
// (0.005 nm) of an optical module.
void page01_identity(Bytes p1, Identity &id)
{
    // SMF: six bits of base times 0.1 km (multiplier 00b) or 1 km (01b).
    const unsigned smf = p1[p1_lengths], base = smf & 0x3F;
    if (base != 0 && smf >> 6 <= 1)
        id.lengths.push_back(Length{"SMF", Decimal{base, smf >> 6 == 0 ? 1 : 0}, "km", false});
    add_length(id, "OM5 50 um", p1[p1_lengths + 1], 2, "m");
    add_length(id, "OM4 50 um", p1[p1_lengths + 2], 2, "m");
    add_length(id, "OM3 50 um", p1[p1_lengths + 3], 2, "m");
    add_length(id, "OM2 50 um", p1[p1_lengths + 4], 1, "m");
    if (const unsigned nm20 = be16(p1, p1_wavelength); nm20 != 0) {
        id.wavelength.available = true;
        id.wavelength.nm = decimal(nm20 * 5.0, 2);
        id.wavelength.tolerance_nm = decimal(be16(p1, p1_tolerance) * 5.0, 3);
    } else {
        id.wavelength.note = "not specified (page 01h)";
    }
}

} // namespace

void decode_cmis(const Memory &memory, Module &m)
{
    const Bytes mem = m.raw.lower;
    const CheckCode base =
        check_code("page 00h checksum", "page 00h bytes 128-221", mem, 128, 221, checksum);
    m.check_codes = {not_covered("lower memory", "bytes 0-127"), base};
    if (base.state == CheckState::failed)
        return withhold_all(m, base);
    if (memory.diagnostics)
        m.notes.push_back("a diagnostics page (A2h) was given, but a CMIS module has none: not "
                          "used");
    Identity &id = m.identity;
    identity(mem, id);
    const bool flat = bit(mem, characteristics, 7);
    const bool copper = mem[media_type] == passive_copper;

    // Page 01h, on paged memory only.
    std::optional<Bytes> p1;
    bool p1_failed = false;
    if (flat) {
        if (memory.page01)
            m.notes.push_back("page 01h was given for a flat-memory module: not used");
    } else {
        p1 = page(m, memory.page01, 128, "page 01h");
        if (p1) {
            const CheckCode c =
                check_code("page 01h checksum", "page 01h bytes 130-254", *p1, 2, 126, p1_checksum);
            m.check_codes.push_back(c);
            if (c.state == CheckState::failed) {
                m.notes.push_back("page 01h fails its checksum: its lengths, wavelength and "
                                  "monitor list not used");
                p1.reset();
                p1_failed = true;
            }
        } else {
            m.check_codes.push_back(not_read("page 01h checksum", "page 01h bytes 130-254"));
        }
    }
    Wavelength &w = id.wavelength;
    if (copper) {
        w.available = !w.cable.empty();
        w.note = "copper cable: no wavelength";
    } else if (p1) {
        page01_identity(*p1, id);
    } else {
        w.note = flat        ? "flat memory: the module has no page 01h"
                 : p1_failed ? "page 01h fails its checksum"
                             : "page 01h was not read" + because(memory.pages_not_read);
    }

    // Module monitors and their flags in lower memory; page 01h byte 159
    // says which the module implements, and a passive copper cable has none.
    Diagnostics &d = m.diagnostics;
    bool has_temperature = !copper, has_vcc = !copper;
    if (p1) {
        has_temperature = bit(*p1, p1_monitors, 0);
        has_vcc = bit(*p1, p1_monitors, 1);
    }
    d.calibration = Calibration::internal;
    if (has_temperature)
        d.temperature = reading(Quantity::temperature, sbe16(mem, temperature));
    if (has_vcc)
        d.vcc = reading(Quantity::vcc, be16(mem, vcc));
    d.available = has_temperature || has_vcc;
    d.note = d.available ? "lane monitors are on page 11h: not read"
                         : "the module has no module monitors";

    const uint8_t f = mem[module_flags];
    if (d.available) {
        m.flags.available = true;
        if (has_temperature)
            m.flags.sets.push_back(flag_set(Quantity::temperature, 0, f & 1, (f >> 1) & 1,
                                            (f >> 2) & 1, (f >> 3) & 1));
        if (has_vcc)
            m.flags.sets.push_back(
                flag_set(Quantity::vcc, 0, (f >> 4) & 1, (f >> 5) & 1, (f >> 6) & 1, (f >> 7) & 1));
        m.flags.note = "lane flags are on page 11h: not read";
    } else {
        m.flags.note = d.note;
    }

    m.status.available = true;
    const uint8_t state = (mem[module_state] >> 1) & 0x07;
    const char *state_name = tables::find(tables::cmis_module_states(), state);
    m.status.module_state = state_name ? state_name : "reserved state " + std::to_string(state);
    m.status.note = "lane status is on page 11h: not read";

    // Thresholds on page 02h: temperature, Vcc, then TX power, TX bias and
    // RX power, four words each. The bias is in 2 uA times the multiplier of
    // page 01h byte 160 bits 4-3, so without page 01h it is not shown.
    Thresholds &t = m.thresholds;
    if (flat) {
        t.note = "flat memory: the module has no page 02h";
        if (memory.threshold_page)
            m.notes.push_back("a threshold page was given for a flat-memory module: not used");
    } else if (std::optional<Bytes> p2 = page(m, memory.threshold_page, 128, "page 02h"); !p2) {
        m.check_codes.push_back(not_read("page 02h checksum", "page 02h bytes 128-254"));
        t.note = "page 02h was not read" + because(memory.pages_not_read);
    } else {
        const CheckCode c =
            check_code("page 02h checksum", "page 02h bytes 128-254", *p2, 0, 126, p2_checksum);
        m.check_codes.push_back(c);
        if (c.state == CheckState::failed) {
            t.note = "page 02h fails its checksum: thresholds not shown";
        } else {
            t.available = true;
            int bias_factor = 0;
            bool tx_bias = true, tx_power = true, rx_power = true;
            if (p1) {
                const uint8_t lanes = (*p1)[p1_lane_monitors];
                tx_bias = lanes & 1;
                tx_power = (lanes >> 1) & 1;
                rx_power = (lanes >> 2) & 1;
                const int scale = (lanes >> 3) & 0x03;
                bias_factor = scale < 3 ? 1 << scale : 0;
            }
            auto plain = [](Quantity q) { return [q](double raw) { return reading(q, raw); }; };
            if (has_temperature)
                if (auto l = limits(Quantity::temperature, *p2, 0, plain(Quantity::temperature)))
                    t.limits.push_back(*l);
            if (has_vcc)
                if (auto l = limits(Quantity::vcc, *p2, 8, plain(Quantity::vcc)))
                    t.limits.push_back(*l);
            if (tx_bias && bias_factor != 0) {
                auto scaled = [bias_factor](double raw) {
                    return reading(Quantity::tx_bias, raw * bias_factor);
                };
                if (auto l = limits(Quantity::tx_bias, *p2, 56, scaled))
                    t.limits.push_back(*l);
            } else if (tx_bias) {
                t.note = p1 ? "page 01h gives a reserved TX bias multiplier: bias thresholds not "
                              "shown"
                            : "page 01h was not read: TX bias thresholds (scaled by its "
                              "multiplier) not shown";
            }
            if (tx_power)
                if (auto l = limits(Quantity::tx_power, *p2, 48, plain(Quantity::tx_power)))
                    t.limits.push_back(*l);
            if (rx_power)
                if (auto l = limits(Quantity::rx_power, *p2, 64, plain(Quantity::rx_power)))
                    t.limits.push_back(*l);
        }
    }
    find_out_of_range(m);
}

} // namespace vexa::optics::detail
