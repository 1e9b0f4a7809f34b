// SFP modules (SFF-8472): the A0h page's identity and the A2h page's
// diagnostics, internally or externally calibrated.
#include "standards.hpp"
#include "tables.hpp"

#include <algorithm>
#include <bit>

namespace vexa::optics::detail
{

namespace
{

// A0h addresses.
constexpr size_t cc_base = 63, cc_ext = 95;
// Byte 92 says whether diagnostics exist and how they are calibrated, byte 93 which flags and
// status bits the module reports. Both lie under CC_EXT.
constexpr size_t diagnostic_type = 92, enhanced_options = 93;
// A2h addresses.
constexpr size_t cc_dmi = 95;
// Rx_PWR(4) is the first of five 4-byte floats, bytes 56-75. After them, a slope is followed two
// bytes later by its offset.
constexpr size_t rx_pwr_4 = 56, tx_i_slope = 76, tx_pwr_slope = 80, t_slope = 84, v_slope = 88;
constexpr size_t readings = 96, status_control = 110, alarm_flags = 112, warning_flags = 116;

// Byte 8 bit 2 marks a passive cable and bit 3 an active one. The answer changes what other bytes
// mean: byte 18 becomes a copper length, and bytes 60-61 cable compliance instead of a wavelength.
bool is_cable(Bytes a0)
{
    return bit(a0, 8, 2) || bit(a0, 8, 3);
}

// Bytes up to 62 are decoded regardless of ext_ok, since the caller has already stopped on a
// failed CC_BASE. Bytes 64-94 count only when ext_ok says that CC_EXT matched, so a new field from
// that range belongs behind the same test, as with bytes 66 and 67.
void identity(Bytes a0, Identity &id, bool ext_ok)
{
    namespace t = tables;
    // Codes 0x08-0xFF of byte 1 are unallocated: none is vendor specific.
    id.extended_identifier = t::code(t::sff8472_extended_identifiers(), a0[1], false);
    id.connector = t::code(t::connectors(), a0[2]);
    id.compliance = t::set_bits(t::sff8472_compliance(), a0, true);
    id.extended_compliance = t::listed(t::extended_compliance(), a0[36]);
    id.encoding = t::code(t::encodings_sff8472(), a0[11], false);
    id.rate_identifier = t::listed(t::sff8472_rate_identifiers(), a0[13]);

    // Byte 12 in 100 MBd; 0xFF hands the nominal rate to byte 66 (250 MBd)
    // and the margin of byte 67 to both sides. Otherwise bytes 66 and 67
    // are the margins above and below in percent.
    const unsigned b12 = a0[12], b66 = a0[66], b67 = a0[67];
    // Byte 12 = 103 gives 10300 MBd. With 5 in bytes 66 and 67 the limits are 10300 * 105 / 100 =
    // 10815 and 10300 * 95 / 100 = 9785. Byte 12 = 0 leaves the rate unset.
    if (b12 != 0 && b12 != 0xFF) {
        id.nominal_mbd = b12 * 100;
        if (ext_ok && b66 != 0)
            id.max_mbd = *id.nominal_mbd * (100 + b66) / 100;
        // The margin is capped at 100 percent because the arithmetic is unsigned: 100 - 120 would
        // wrap to a huge number. Capped, the lower limit is 0.
        if (ext_ok && b67 != 0)
            id.min_mbd = *id.nominal_mbd * (100 - (b67 > 100 ? 100 : b67)) / 100;
    } else if (b12 == 0xFF && ext_ok && b66 != 0) {
        // Byte 66 = 103 gives 25750 MBd; with byte 67 = 1 the limits are 26007 and 25492, as
        // integer division drops the half.
        id.nominal_mbd = b66 * 250;
        if (b67 != 0) {
            id.max_mbd = *id.nominal_mbd * (100 + b67) / 100;
            id.min_mbd = *id.nominal_mbd * (100 - (b67 > 100 ? 100 : b67)) / 100;
        }
    }

    add_length(id, "SMF", a0[14], 1, "km");
    // Bytes 14 and 15 state the same reach in two scales: 10 in the first and 100 in the second
    // both mean 10 km.
    add_length(id, "SMF", a0[15], 100, "m");
    add_length(id, "OM2 50 um", a0[16], 10, "m");
    add_length(id, "OM1 62.5 um", a0[17], 10, "m");
    if (is_cable(a0))
        add_length(id, "copper cable", a0[18], 1, "m");
    else
        add_length(id, "OM4 50 um", a0[18], 10, "m");
    add_length(id, "OM3 50 um", a0[19], 10, "m");

    // Bytes 60-61: the wavelength of an optical module; what a passive or
    // active cable complies with.
    Wavelength &w = id.wavelength;
    if (is_cable(a0)) {
        // Passive and active cables give these bytes different meanings. Bit 2 chooses the table,
        // so passive wins if both bits are set.
        w.cable =
            t::set_bits(bit(a0, 8, 2) ? t::sff8472_passive_cable() : t::sff8472_active_cable(), a0);
        // For a cable, available means that a compliance entry was found; nm stays empty.
        w.available = !w.cable.empty();
        w.note = "copper cable: no wavelength";
    } else if (const unsigned nm = be16(a0, 60); nm != 0) {
        w.available = true;
        w.nm = Decimal{nm, 0};
    } else {
        w.note = "not specified";
    }

    id.vendor = text_field(a0, 20, 16);
    id.oui = {a0[37], a0[38], a0[39]};
    id.part_number = text_field(a0, 40, 16);
    id.revision = text_field(a0, 56, 4);
    // Clearing extended_fields tells the text renderer to leave out the serial number, date code
    // and options instead of showing them empty.
    if (!ext_ok) {
        id.extended_fields = false;
        return;
    }
    id.options = t::set_bits(t::sff8472_options(), a0);
    id.cdr = bit(a0, 64, 3); // one bit for the module, not per path
    id.serial = text_field(a0, 68, 16);
    id.date_code = text_field(a0, 84, 8);
    id.diagnostic_type = Code{a0[diagnostic_type], ""};
    id.diagnostic_features = t::set_bits(t::sff8472_diagnostic_type(), a0);
    id.enhanced_options = t::set_bits(t::sff8472_enhanced_options(), a0);
    id.sff8472_compliance = t::code(t::sff8472_revisions(), a0[94], false);
}

float be_float(Bytes m, size_t at)
{
    // The bytes are big-endian: 3F 80 00 00 becomes 1.0. They are widened before the shift because
    // a byte promotes to int, where 0x80 << 24 does not fit.
    const uint32_t word = (uint32_t{m[at]} << 24) | (uint32_t{m[at + 1]} << 16) |
                          (uint32_t{m[at + 2]} << 8) | m[at + 3];
    return std::bit_cast<float>(word);
}

// External calibration constants of A2h bytes 56-91: the RX power
// polynomial in single-precision floats, then slope (unsigned 8.8 fixed
// point) and offset (signed, in the measurand's units) of TX bias, TX
// power, temperature and Vcc.
struct External {
    // Indexed by the power of the raw value: rx[4] multiplies the fourth power and rx[0] stands
    // alone.
    float rx[5]; // Rx_PWR(0) .. Rx_PWR(4)
    double slope[4];
    int offset[4];
    // These values index slope and offset, so their order must match the address list in the
    // constructor.
    enum { bias, tx_power, temperature, vcc };

    explicit External(Bytes a2)
    {
        // The page stores the highest coefficient first, so the index runs backwards: byte 56 goes
        // to rx[4], byte 72 to rx[0].
        for (int i = 0; i < 5; ++i)
            rx[4 - i] = be_float(a2, rx_pwr_4 + 4 * i);
        const size_t at[4] = {tx_i_slope, tx_pwr_slope, t_slope, v_slope};
        for (int i = 0; i < 4; ++i) {
            // 8.8 fixed point: 0x0180 is 384 / 256 = 1.5. With that slope and offset -20, linear
            // turns raw 1000 into 1480.
            slope[i] = be16(a2, at[i]) / 256.0;
            offset[i] = sbe16(a2, at[i] + 2);
        }
    }
    double linear(int which, double raw) const { return slope[which] * raw + offset[which]; }
    double rx_power(double raw) const
    {
        // A raw word of at most 65535 fits a float exactly. A NaN or infinite coefficient carries
        // through to the sum, so callers must expect a result that is not a finite number.
        const float x = static_cast<float>(raw);
        const float sum =
            rx[4] * x * x * x * x + rx[3] * x * x * x + rx[2] * x * x + rx[1] * x + rx[0];
        return sum;
    }
};

// The count of a quantity in the standard's units from its raw word.
double calibrated(const std::optional<External> &ext, Quantity q, double raw)
{
    // Without constants the module is internally calibrated, and its words already are counts in
    // the standard's units.
    if (!ext)
        return raw;
    switch (q) {
    case Quantity::temperature:
        return ext->linear(External::temperature, raw);
    case Quantity::vcc:
        return ext->linear(External::vcc, raw);
    case Quantity::tx_bias:
        return ext->linear(External::bias, raw);
    case Quantity::tx_power:
        return ext->linear(External::tx_power, raw);
    case Quantity::rx_power:
        return ext->rx_power(raw);
    }
    return raw;
}

// Follows the order of the threshold blocks on the A2h page, because the loop over this list
// computes addresses as 8 * i. Reordering it would give a quantity the limits of another.
constexpr Quantity quantities[] = {Quantity::temperature, Quantity::vcc, Quantity::tx_bias,
                                   Quantity::tx_power, Quantity::rx_power};

// Settles first whether the page can be converted, then fills readings, thresholds, flags and
// status. An early exit gives the four parts one shared reason. dmi must hold a value whenever a2
// does, because it is dereferenced once a2 has been tested; decode_sff8472 sets them together.
void diagnostics(Module &m, Bytes a0, const std::optional<Bytes> &a2,
                 const std::optional<CheckCode> &dmi, const std::string &not_read)
{
    Diagnostics &d = m.diagnostics;
    const uint8_t type = a0[diagnostic_type];
    const bool internal = bit(a0, diagnostic_type, 5), external = bit(a0, diagnostic_type, 4);
    auto none = [&](const std::string &why) {
        d.note = why;
        m.thresholds.note = m.flags.note = m.status.note = why;
    };
    if (!bit(a0, diagnostic_type, 6))
        return none("the module has no digital diagnostics (A0h byte 92 bit 6)");
    if (bit(a0, diagnostic_type, 2))
        return none("the module needs an address change to show its diagnostics page (A0h "
                    "byte 92 bit 2): not read");
    // Just one of the two bits may be set. Otherwise it is open whether the constants apply, and a
    // wrong guess would yield believable but false readings.
    if (internal == external)
        return none(std::string("the module claims diagnostics but ") +
                    (internal ? "both internal and external" : "neither internal nor external") +
                    " calibration (A0h byte 92 is " + hex8(type) +
                    "): its raw readings are not converted");
    if (!a2)
        return none("the diagnostics page (A2h) was not read" + because(not_read));
    // Runs before the check code, because a page of zeros passes that: 95 zeros add up to the
    // stored zero. A page of 0xFF would fail it, with a less telling reason.
    for (const uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}})
        if (std::all_of(a2->begin(), a2->end(), [fill](uint8_t b) { return b == fill; }))
            return none("the diagnostics page (A2h) is blank (all 256 bytes " + hex8(fill) +
                        "): no readings");
    if (dmi->state == CheckState::failed)
        return none("the diagnostics page fails its check code (CC_DMI, A2h byte 95): its "
                    "readings, thresholds and flags are not shown");

    std::optional<External> ext;
    if (external)
        ext.emplace(*a2);
    d.calibration = external ? Calibration::external : Calibration::internal;
    d.rx_power_type = bit(a0, diagnostic_type, 3) ? "average" : "OMA";
    // Returns a converter for one quantity, used for readings and limits alike so that they share
    // a scale. q is copied because it ends with the outer call; ext is held by reference and lives
    // until diagnostics returns.
    auto convert = [&](Quantity q) {
        return [&ext, q](double raw) { return reading(q, calibrated(ext, q, raw)); };
    };
    d.available = true;
    // Temperature is a signed word; the other four are unsigned.
    d.temperature = convert(Quantity::temperature)(sbe16(*a2, readings));
    d.vcc = convert(Quantity::vcc)(be16(*a2, readings + 2));
    LaneReadings lane;
    lane.tx_bias = convert(Quantity::tx_bias)(be16(*a2, readings + 4));
    lane.tx_power = convert(Quantity::tx_power)(be16(*a2, readings + 6));
    lane.rx_power = convert(Quantity::rx_power)(be16(*a2, readings + 8));
    // The other readings do not use the polynomial, so they stay and the note explains the gap.
    if (!lane.rx_power)
        d.note = "the RX power calibration constants give no number: RX power not shown";
    d.lanes.push_back(lane);

    // Thresholds: A2h bytes 0-39, five quantities of four words, converted
    // with the same constants as the readings.
    m.thresholds.available = true;
    for (size_t i = 0; i < std::size(quantities); ++i) {
        if (auto l = limits(quantities[i], *a2, 8 * i, convert(quantities[i])))
            m.thresholds.limits.push_back(*l);
        else
            m.thresholds.note = "the RX power calibration constants give no number: RX power "
                                "thresholds not shown";
    }

    // Flags: alarms in bytes 112-113, warnings in 116-117, the same bits.
    if (bit(a0, enhanced_options, 7)) {
        m.flags.available = true;
        const uint8_t a = (*a2)[alarm_flags], a1 = (*a2)[alarm_flags + 1];
        const uint8_t w = (*a2)[warning_flags], w1 = (*a2)[warning_flags + 1];
        // high is the bit of the high flag, and the low flag sits one below it. Vcc passes 5, so
        // an alarm byte of 0x10 (bit 4) is a low Vcc alarm.
        auto pair = [&](Quantity q, int lane_number, uint8_t alarms, uint8_t warnings, int high) {
            m.flags.sets.push_back(flag_set(q, lane_number, (alarms >> high) & 1,
                                            (alarms >> (high - 1)) & 1, (warnings >> high) & 1,
                                            (warnings >> (high - 1)) & 1));
        };
        pair(Quantity::temperature, 0, a, w, 7);
        pair(Quantity::vcc, 0, a, w, 5);
        pair(Quantity::tx_bias, 1, a, w, 3);
        pair(Quantity::tx_power, 1, a, w, 1);
        pair(Quantity::rx_power, 1, a1, w1, 7);
    } else {
        m.flags.note = "the module has no alarm and warning flags (A0h byte 93 bit 7)";
    }

    // Status and control, byte 110: each bit only where A0h byte 93 says the
    // module reports it; the TX_DISABLE pin's state and data ready always.
    const uint8_t s = (*a2)[status_control];
    m.status.available = true;
    // The bit means "not ready", hence the negation.
    m.status.data_ready = !(s & 0x01);
    LaneStatus ls;
    ls.tx_disable = (s >> 7) & 1;
    if (bit(a0, enhanced_options, 6))
        ls.soft_tx_disable = (s >> 6) & 1;
    if (bit(a0, enhanced_options, 5))
        ls.tx_fault = (s >> 2) & 1;
    if (bit(a0, enhanced_options, 4))
        ls.rx_los = (s >> 1) & 1;
    m.status.lanes.push_back(ls);
}

} // namespace

// The check codes decide how much is decoded: a failed CC_BASE withholds the module, a failed
// CC_EXT the extended fields and diagnostics, and a failed CC_DMI what comes from the A2h page.
void decode_sff8472(const Memory &memory, Module &m)
{
    const Bytes a0 = m.raw.lower;
    const CheckCode base = check_code("CC_BASE", "A0h bytes 0-62", a0, 0, 62, cc_base);
    const CheckCode ext = check_code("CC_EXT", "A0h bytes 64-94", a0, 64, 94, cc_ext);
    m.check_codes = {base, ext};
    if (base.state == CheckState::failed)
        return withhold_all(m, base);
    const std::optional<Bytes> a2 = page(m, memory.diagnostics, 256, "the diagnostics page (A2h)");
    std::optional<CheckCode> dmi;
    if (a2)
        dmi = check_code("CC_DMI", "A2h bytes 0-94", *a2, 0, 94, cc_dmi);
    // Keeps CC_DMI in the list even without the page, so the output says that it was not read.
    m.check_codes.push_back(dmi ? *dmi : not_read("CC_DMI", "A2h bytes 0-94"));
    const bool ext_ok = ext.state == CheckState::ok;
    identity(a0, m.identity, ext_ok);
    if (memory.threshold_page || memory.page01)
        m.notes.push_back("upper pages were given, but an SFP module has none: not used");
    // Byte 92, which says how to interpret the A2h page, is itself under CC_EXT. If that fails,
    // the page is not decoded even when its own code matches.
    if (!ext_ok) {
        const std::string why = "the extended ID fields (A0h bytes 64-94) fail their check code "
                                "(CC_EXT): serial, date code, options and diagnostics not shown";
        m.notes.push_back(why);
        m.diagnostics.note = m.thresholds.note = m.flags.note = m.status.note = why;
    } else {
        diagnostics(m, a0, a2, dmi, memory.diagnostics_not_read);
    }
    // Comes last because flags, readings and thresholds must be in place by then.
    find_out_of_range(m);
}

} // namespace vexa::optics::detail
