// QSFP modules (SFF-8636): identity from upper page 00h, the module and
// per-lane monitors, flags and status bits from lower memory, thresholds
// from upper page 03h where the caller could read it.
#include "standards.hpp"
#include "tables.hpp"

namespace vexa::optics::detail
{

namespace
{

// Lower memory.
constexpr size_t status = 2, los = 3, fault = 4, temperature_flags = 6, vcc_flags = 7;
// Lane flags take two bytes for a quantity, 9-10, 11-12 and 13-14, as one byte serves two lanes.
constexpr size_t rx_power_flags = 9, bias_flags = 11, tx_power_flags = 13;
// Monitors are 16-bit words. A lane quantity has four in a row, so RX power fills bytes 34-41,
// bias 42-49 and TX power 50-57.
constexpr size_t temperature = 22, vcc = 26, rx_power = 34, bias = 42, tx_power = 50;
constexpr size_t tx_disable = 86, class8_power = 107;
// Upper page 00h.
constexpr size_t extended_identifier = 129, device_technology = 147;
// options and diagnostic_type lie under CC_EXT, so they are read only after that code has matched.
constexpr size_t cc_base = 191, cc_ext = 223, options = 195, diagnostic_type = 220;
// Upper page 03h, as offsets into its upper half.
constexpr size_t temperature_limits = 0, vcc_limits = 16, rx_power_limits = 48, bias_limits = 56,
                 tx_power_limits = 64;

// Loops count lanes from 0 to 3, while the results number them from 1 to 4.
constexpr int lanes = 4;

// The high half of byte 147 is the transmitter technology, with copper from 0xA upwards. The low
// half holds other properties and is shifted out: 0xA4 is copper, 0x94 is not.
bool is_copper(Bytes m)
{
    return (m[device_technology] >> 4) >= 0xA;
}

// Three encodings share byte 129, and the order of the tests ranks them. Bit 5 means class 8;
// otherwise bits 0-1 give classes 5 to 7; if those are zero, bits 6-7 give 1 to 4. So 0xC2 is
// class 6, although its top bits alone would say 4.
PowerClass power_class(Bytes m)
{
    const uint8_t b = m[extended_identifier];
    const auto watts = tables::sff8636_class_power();
    PowerClass p;
    if (b & 0x20) {
        p.power_class = 8;
        // Class 8 has no fixed limit in the table; the module states its own in tenths of a watt,
        // so 120 means 12.0 W.
        p.max_w = Decimal{m[class8_power], 1};
    } else if (b & 0x03) {
        p.power_class = 4 + (b & 0x03);
        // The table starts with class 1, hence the minus one. Its entries are tenths of a watt as
        // well.
        p.max_w = Decimal{watts[p.power_class - 1], 1};
    } else {
        p.power_class = 1 + (b >> 6);
        p.max_w = Decimal{watts[p.power_class - 1], 1};
    }
    return p;
}

// What is read before the early return lies in lower memory or under CC_BASE, except byte 222,
// which has its own ext_ok test. A field from bytes 192-222 belongs after the return.
void identity(Bytes m, Identity &id, bool ext_ok)
{
    namespace t = tables;
    id.revision_compliance = t::code(t::sff8636_revisions(), m[1], false).name;
    id.flat_memory = bit(m, status, 2);
    id.power_class = power_class(m);
    id.tx_cdr = bit(m, extended_identifier, 3);
    id.rx_cdr = bit(m, extended_identifier, 2);
    // Byte 129 packs several fields and has no single name, so its text is put together here: 0x0C
    // gives "power class 1, CDR in TX, CDR in RX".
    std::string ext = "power class " + std::to_string(id.power_class->power_class);
    if (*id.tx_cdr)
        ext += ", CDR in TX";
    if (*id.rx_cdr)
        ext += ", CDR in RX";
    if (bit(m, extended_identifier, 4))
        ext += ", CLEI code on page 02h";
    id.extended_identifier = Code{m[extended_identifier], ext};
    id.connector = t::code(t::connectors(), m[130]);
    id.compliance = t::set_bits(t::sff8636_compliance(), m, true);
    const auto infiniband = t::set_bits(t::sff8636_extended_module_codes(), m);
    // Appended to the first table's result, so that both sets of codes print as one compliance
    // list.
    id.compliance.insert(id.compliance.end(), infiniband.begin(), infiniband.end());
    id.encoding = t::code(t::encodings_sff8636(), m[139], false);
    // Byte 140 in 100 Mb/s; 0xFF hands the rate to byte 222 in 250 Mb/s.
    if (m[140] != 0 && m[140] != 0xFF)
        id.nominal_mbd = m[140] * 100u;
    else if (m[140] == 0xFF && ext_ok && m[222] != 0)
        id.nominal_mbd = m[222] * 250u;
    id.rate_identifier = Code{m[141], "extended rate select compliance"};

    const bool copper = is_copper(m);
    add_length(id, "SMF", m[142], 1, "km");
    add_length(id, "OM3 50 um", m[143], 2, "m");
    add_length(id, "OM2 50 um", m[144], 1, "m");
    add_length(id, "OM1 62.5 um", m[145], 1, "m");
    // Byte 146 counts single metres for copper and steps of 2 m for OM4 fibre, so 50 means 50 m or
    // 100 m.
    if (copper)
        add_length(id, "copper cable", m[146], 1, "m");
    else
        add_length(id, "OM4 50 um", m[146], 2, "m");

    id.transmitter_technology = t::code(t::sff8636_transmitter_technology(), m[147] >> 4);
    // The value kept is the high half alone, so byte 0xA4 is recorded as 0xA.
    id.transmitter_technology->value = m[147] >> 4;
    // Indexed by bit number: "tunable transmitter" is bit 0 and "active wavelength control" bit 3.
    static constexpr const char *technology_bits[] = {
        "tunable transmitter", "APD detector", "cooled transmitter", "active wavelength control"};
    // Byte 147 is under CC_BASE, so these options remain even if CC_EXT failed.
    for (int b = 3; b >= 0; --b)
        if (bit(m, device_technology, b))
            id.options.emplace_back(technology_bits[b]);

    // Bytes 186-189: wavelength in 1/20 nm and its tolerance in 1/200 nm;
    // for copper, the attenuation at 2.5, 5.0, 7.0 and 12.9 GHz in dB.
    Wavelength &w = id.wavelength;
    if (copper) {
        static constexpr const char *at[] = {"2.5 GHz", "5.0 GHz", "7.0 GHz", "12.9 GHz"};
        // One byte for a frequency; a zero is left out of the list and not shown as 0 dB.
        for (int i = 0; i < 4; ++i)
            if (m[186 + i] != 0)
                w.cable.push_back("attenuation " + std::to_string(m[186 + i]) + " dB at " + at[i]);
        w.available = !w.cable.empty();
        w.note = "copper cable: no wavelength";
    } else if (const unsigned nm20 = be16(m, 186); nm20 != 0) {
        w.available = true;
        // Raw 26000 times 5 is 130000, which with two decimals reads 1300.00 nm.
        w.nm = decimal(nm20 * 5.0, 2);                   // 1/20 nm = 0.05 nm
        // Raw 1300 times 5 is 6500, which with three decimals reads 6.500 nm. The text renderer
        // leaves out a tolerance of zero.
        w.tolerance_nm = decimal(be16(m, 188) * 5.0, 3); // 1/200 nm = 0.005 nm
    } else {
        w.note = "not specified";
    }
    // Zero leaves the field unset, so no limit of 0°C is printed.
    if (m[190] != 0)
        id.max_case_temperature_c = m[190];

    id.vendor = text_field(m, 148, 16);
    id.oui = {m[165], m[166], m[167]};
    id.part_number = text_field(m, 168, 16);
    id.revision = text_field(m, 184, 2);
    if (!ext_ok) {
        id.extended_fields = false;
        return;
    }
    // Byte 192 is looked up only if byte 131 bit 7 points to it.
    if (bit(m, 131, 7))
        id.extended_compliance = t::listed(t::extended_compliance(), m[192]);
    const auto opts = t::set_bits(t::sff8636_options(), m);
    // Added behind the entries from byte 147; an assignment would lose those.
    id.options.insert(id.options.end(), opts.begin(), opts.end());
    id.serial = text_field(m, 196, 16);
    id.date_code = text_field(m, 212, 8);
    id.diagnostic_type = Code{m[diagnostic_type], ""};
    id.diagnostic_features = t::set_bits(t::sff8636_diagnostic_type(), m);
    id.enhanced_options = t::set_bits(t::sff8636_enhanced_options(), m);
}

// Which monitors the module has, from byte 220; a copper cable has no
// optical lanes to monitor.
struct Monitored {
    bool temperature, vcc, tx_power, lanes;
    // Combines the declared bits with the cable type, so that the flag and threshold loops ask one
    // question. On copper, TX power is out even if byte 220 declares it. TX bias and RX power have
    // no bit in this struct and follow lanes alone.
    bool has(Quantity q) const
    {
        switch (q) {
        case Quantity::temperature:
            return temperature;
        case Quantity::vcc:
            return vcc;
        case Quantity::tx_power:
            return lanes && tx_power;
        case Quantity::tx_bias:
        case Quantity::rx_power:
            return lanes;
        }
        return false;
    }
};

// Fills readings, flags, status and thresholds in turn. A module that is not ready loses just its
// readings; the other blocks are still decoded. Thresholds must stay the last block, because flat
// memory or a missing page 03h returns from the whole function.
void monitors(const Memory &memory, Module &m, Bytes mem, const Monitored &has)
{
    Diagnostics &d = m.diagnostics;
    d.calibration = Calibration::internal;
    d.rx_power_type = bit(mem, diagnostic_type, 3) ? "average" : "OMA";
    // A set bit means that the data is not ready, hence the negation; the status block below
    // reports the same value.
    const bool ready = !bit(mem, status, 0);
    if (!ready) {
        d.note = "the module says its data is not ready (byte 2 bit 0): no readings";
    } else {
        d.available = true;
        if (has.temperature)
            d.temperature = reading(Quantity::temperature, sbe16(mem, temperature));
        if (has.vcc)
            d.vcc = reading(Quantity::vcc, be16(mem, vcc));
        if (has.lanes) {
            for (int i = 0; i < lanes; ++i) {
                LaneReadings l;
                l.lane = i + 1;
                // The word for index i starts 2 * i bytes into the block: lane 3 has i = 2, so its
                // RX power is in bytes 38-39.
                l.rx_power = reading(Quantity::rx_power, be16(mem, rx_power + 2 * i));
                l.tx_bias = reading(Quantity::tx_bias, be16(mem, bias + 2 * i));
                // Left empty if the module does not monitor TX power, and the text renderer then
                // skips it instead of printing zero.
                if (has.tx_power)
                    l.tx_power = reading(Quantity::tx_power, be16(mem, tx_power + 2 * i));
                d.lanes.push_back(l);
            }
        } else {
            d.note = "copper cable: no lane monitors";
        }
        // Takes back the available set above and replaces the cable note with one that covers
        // temperature and Vcc too.
        if (!has.temperature && !has.vcc && !has.lanes) {
            d.available = false;
            d.note = "the module has no monitors (byte 220, copper cable)";
        }
    }

    // Flags in lower memory: module flags in the four high bits of bytes 6
    // and 7, lane flags two lanes a byte (the first in the high half).
    Flags &f = m.flags;
    f.available = true;
    // From the top bit down: high alarm, low alarm, high warning, low warning. 0x90 is therefore a
    // high alarm and a low warning. low_half reads the same order from bits 3 to 0.
    auto high_half = [&](Quantity q, int lane, uint8_t b) {
        f.sets.push_back(flag_set(q, lane, (b >> 7) & 1, (b >> 6) & 1, (b >> 5) & 1, (b >> 4) & 1));
    };
    auto low_half = [&](Quantity q, int lane, uint8_t b) {
        f.sets.push_back(flag_set(q, lane, (b >> 3) & 1, (b >> 2) & 1, (b >> 1) & 1, b & 1));
    };
    if (has.temperature)
        high_half(Quantity::temperature, 0, mem[temperature_flags]);
    if (has.vcc)
        high_half(Quantity::vcc, 0, mem[vcc_flags]);
    const std::pair<Quantity, size_t> lane_flags[] = {{Quantity::tx_bias, bias_flags},
                                                      {Quantity::tx_power, tx_power_flags},
                                                      {Quantity::rx_power, rx_power_flags}};
    for (const auto &[q, at] : lane_flags) {
        if (!has.has(q))
            continue;
        for (int i = 0; i < lanes; ++i) {
            // Lanes 1 and 2 share the first byte, 3 and 4 the second. Lane 4 has i = 3, which
            // selects byte at + 1 and its low half.
            const uint8_t b = mem[at + i / 2];
            if (i % 2 == 0)
                high_half(q, i + 1, b);
            else
                low_half(q, i + 1, b);
        }
    }
    // Happens for a copper cable that monitors neither temperature nor Vcc. Saying "none set"
    // there would suggest that something was being watched.
    if (f.sets.empty()) {
        f.available = false;
        f.note = "the module has no monitors with flags";
    }

    // Status bits: RX and TX loss of signal (byte 3), TX fault (byte 4) and
    // the software TX disable (byte 86), each where byte 195 says the module
    // has it (RX LOS always).
    Status &s = m.status;
    s.available = true;
    s.data_ready = ready;
    for (int i = 0; i < lanes; ++i) {
        LaneStatus l;
        l.lane = i + 1;
        // Byte 3 holds RX loss in bits 0-3 and TX loss in bits 4-7, with lane 1 lowest in both
        // halves.
        l.rx_los = bit(mem, los, i);
        // A signal that byte 195 does not declare stays empty, so it is left out of the text and
        // not reported as off.
        if (bit(mem, options, 1))
            l.tx_los = bit(mem, los, 4 + i);
        if (bit(mem, options, 3))
            l.tx_fault = bit(mem, fault, i);
        if (bit(mem, options, 4))
            l.soft_tx_disable = bit(mem, tx_disable, i);
        s.lanes.push_back(l);
    }

    // Thresholds on page 03h: only on paged memory, and only as read by the
    // caller.
    Thresholds &t = m.thresholds;
    // Flat memory ends with page 00h, so a threshold page given for it is noted and ignored. This
    // path adds no page 03h entry to the check codes.
    if (bit(mem, status, 2)) {
        t.note = "flat memory: the module has no page 03h";
        if (memory.threshold_page)
            m.notes.push_back("a threshold page was given for a flat-memory module: not used");
        return;
    }
    const std::optional<Bytes> p3 = page(m, memory.threshold_page, 128, "page 03h");
    // The page enters the check code list either way, so a reader learns that its values are not
    // covered by a code or that they were not read.
    m.check_codes.push_back(p3 ? not_covered("page 03h", "page 03h bytes 128-255")
                               : not_read("page 03h", "page 03h bytes 128-255"));
    if (!p3) {
        t.note = "page 03h was not read" + because(memory.pages_not_read);
        return;
    }
    t.available = true;
    // Sets the order of the output, which differs from the page: RX power is listed last although
    // its block lies before those of bias and TX power.
    const std::pair<Quantity, size_t> where[] = {{Quantity::temperature, temperature_limits},
                                                 {Quantity::vcc, vcc_limits},
                                                 {Quantity::tx_bias, bias_limits},
                                                 {Quantity::tx_power, tx_power_limits},
                                                 {Quantity::rx_power, rx_power_limits}};
    for (const auto &w : where) {
        const Quantity q = w.first;
        if (!has.has(q))
            continue;
        // Raw words go to reading unchanged, just as the monitors' words do, so limits and
        // readings have the same scale. An empty result leaves the quantity out.
        if (auto l = limits(q, *p3, w.second, [q](double raw) { return reading(q, raw); }))
            t.limits.push_back(*l);
    }
}

} // namespace

void decode_sff8636(const Memory &memory, Module &m)
{
    // One buffer holds lower memory and page 00h back to back, so page addresses from 128 index it
    // directly. The code reads up to byte 223 without testing the size, so that length is a
    // precondition.
    const Bytes mem = m.raw.lower;
    const CheckCode base = check_code("CC_BASE", "page 00h bytes 128-190", mem, 128, 190, cc_base);
    const CheckCode ext = check_code("CC_EXT", "page 00h bytes 192-222", mem, 192, 222, cc_ext);
    // Lower memory has no check code. The first entry says so, because the readings, flags and
    // status come from there.
    m.check_codes = {not_covered("lower memory", "bytes 0-127"), base, ext};
    if (base.state == CheckState::failed)
        return withhold_all(m, base);
    // The identifier is stored in both halves. A mismatch is reported but does not stop decoding.
    if (mem[128] != mem[0])
        m.notes.push_back("page 00h gives identifier " + hex8(mem[128]) + ", lower memory " +
                          hex8(mem[0]) + ": decoded by the lower memory's");
    if (memory.diagnostics)
        m.notes.push_back("a diagnostics page (A2h) was given, but a QSFP module has none: not "
                          "used");
    if (memory.page01)
        m.notes.push_back("page 01h was given: not used for this module");
    const bool ext_ok = ext.state == CheckState::ok;
    identity(mem, m.identity, ext_ok);
    // Byte 220 declares the monitors and lies under CC_EXT. If that code fails, the monitors in
    // lower memory are not decoded either, and the four blocks share one reason.
    if (!ext_ok) {
        const std::string why = "the extended ID fields (page 00h bytes 192-222) fail their check "
                                "code (CC_EXT): serial, date code, options and the monitors they "
                                "declare not shown";
        m.notes.push_back(why);
        m.diagnostics.note = m.thresholds.note = m.flags.note = m.status.note = why;
    } else {
        // The initialiser is positional and must follow the members of Monitored: temperature,
        // Vcc, TX power, lanes.
        const Monitored has{bit(mem, diagnostic_type, 5), bit(mem, diagnostic_type, 4),
                            bit(mem, diagnostic_type, 2), !is_copper(mem)};
        monitors(memory, m, mem, has);
    }
    // Runs after both branches, once flags, readings and thresholds have their final state.
    find_out_of_range(m);
}

} // namespace vexa::optics::detail
