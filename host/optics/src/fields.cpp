/*
 * Turns raw module bytes into exact decimals, readings, check codes and names, and works out which
 * readings are out of range. A raw count goes through reading(), which scales it and has decimal()
 * round it to an integer with a fixed number of places for its quantity. That fixed scale lets
 * compare() set a reading against its limits as plain integers. find_out_of_range() works on the
 * module's flags, thresholds and diagnostics, so it has to run after those are filled in.
 */
#include "fields.hpp"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace vexa::optics
{

// One division by an exact power of ten: the double nearest to the decimal
// (repeated divisions would round each time and leave binary noise).
double Decimal::value() const
{
    // Each of these powers is exact as a double, so the division is the only rounding as long as
    // the scaled integer converts exactly too.
    static constexpr double powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = static_cast<double>(scaled);
    if (places <= 0)
        return v;
    if (static_cast<size_t>(places) < std::size(powers))
        return v / powers[places];
    return v / std::pow(10.0, places);
}

std::string Decimal::text() const
{
    // Negated as unsigned, because the most negative long long has no positive counterpart and
    // negating it as signed would overflow.
    const unsigned long long magnitude =
        scaled < 0 ? 0ull - static_cast<unsigned long long>(scaled) : scaled;
    const std::string digits = std::to_string(magnitude);
    const size_t p = places > 0 ? static_cast<size_t>(places) : 0;
    // At least one digit before the point: 5 at two places is 0.05.
    const size_t zeros = digits.size() <= p ? p + 1 - digits.size() : 0;
    const std::string all = std::string(zeros, '0') + digits;
    std::string out = scaled < 0 ? "-" : "";
    out.append(all, 0, all.size() - p);
    if (p > 0)
        out.append(".").append(all, all.size() - p, p);
    return out;
}

const char *standard_name(Standard standard)
{
    switch (standard) {
    case Standard::sff8472:
        return "SFF-8472";
    case Standard::sff8636:
        return "SFF-8636";
    case Standard::cmis:
        return "CMIS";
    case Standard::none:
        break;
    }
    return "";
}

const char *verdict_name(Verdict verdict)
{
    switch (verdict) {
    case Verdict::decoded:
        return "decoded";
    case Verdict::blank:
        return "blank";
    case Verdict::unknown_identifier:
        return "unknown_identifier";
    case Verdict::bad_size:
        return "bad_size";
    case Verdict::check_failed:
        return "check_failed";
    }
    return "";
}

namespace
{

struct QuantityRow {
    const char *key, *label, *unit;
};
// Indexed by the numeric value of Quantity, so the rows must follow the order of the enum. The
// assertion below checks only how many there are.
constexpr QuantityRow quantity_rows[] = {
    {"temperature", "Temperature", "°C"}, {"vcc", "Vcc", "V"},
    {"tx_bias", "TX bias", "mA"},         {"tx_power", "TX power", "mW"},
    {"rx_power", "RX power", "mW"},
};
static_assert(std::size(quantity_rows) == quantity_count, "one row per quantity");

const QuantityRow &row_of(Quantity q)
{
    return quantity_rows[static_cast<int>(q)];
}

} // namespace

const char *quantity_key(Quantity quantity)
{
    return row_of(quantity).key;
}
const char *quantity_label(Quantity quantity)
{
    return row_of(quantity).label;
}
const char *quantity_unit(Quantity quantity)
{
    return row_of(quantity).unit;
}

const char *check_state_name(CheckState state)
{
    switch (state) {
    case CheckState::ok:
        return "ok";
    case CheckState::failed:
        return "failed";
    case CheckState::not_read:
        return "not read";
    case CheckState::not_covered:
        return "not covered";
    }
    return "";
}

} // namespace vexa::optics

namespace vexa::optics::detail
{

std::string text_field(Bytes m, size_t at, size_t size)
{
    std::string text(reinterpret_cast<const char *>(m.data() + at), size);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.pop_back();
    return text;
}

std::string hex8(uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

std::string oui_text(const std::array<uint8_t, 3> &oui)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x", oui[0], oui[1], oui[2]);
    return text;
}

// The byte at last is included in the sum. Bytes 0xF0 and 0x20 add up to 0x110, so the computed
// code is 0x10.
CheckCode check_code(const char *name, const char *range, Bytes m, size_t first, size_t last,
                     size_t at)
{
    unsigned sum = 0;
    for (size_t i = first; i <= last; ++i)
        sum += m[i];
    CheckCode c{
        name, range, CheckState::ok, static_cast<int>(at), m[at], static_cast<uint8_t>(sum & 0xFF)};
    if (c.stored != c.computed)
        c.state = CheckState::failed;
    return c;
}

// Offset -1 and the two zeros are placeholders; readers must look at the state before using them.
CheckCode not_covered(const char *what, const char *range)
{
    return CheckCode{what, range, CheckState::not_covered, -1, 0, 0};
}

CheckCode not_read(const char *name, const char *range)
{
    return CheckCode{name, range, CheckState::not_read, -1, 0, 0};
}

std::optional<Decimal> decimal(double units, int places)
{
    // llround has no defined result for a NaN, an infinity or a value beyond long long, so these
    // are turned away first; the bound of 1e15 is well inside that range.
    if (!std::isfinite(units) || std::fabs(units) > 1e15)
        return std::nullopt;
    return Decimal{std::llround(units), places};
}

// A temperature count of 6400 becomes 6400 * 100 / 256 = 2500 at two places, 25.00 °C. The number
// of places must stay the same for a quantity, since compare() looks at the scaled integers alone.
std::optional<Reading> reading(Quantity quantity, double count)
{
    if (!std::isfinite(count))
        return std::nullopt;
    if (quantity != Quantity::temperature && count < 0)
        count = 0;
    Reading r;
    r.quantity = quantity;
    std::optional<Decimal> value;
    switch (quantity) {
    case Quantity::temperature: // 1/256 °C, shown in hundredths
        value = decimal(count * 100 / 256, 2);
        break;
    case Quantity::vcc: // 100 µV = 0.0001 V
        value = decimal(count, 4);
        break;
    case Quantity::tx_bias: // 2 µA = 0.002 mA
        value = decimal(count * 2, 3);
        break;
    case Quantity::tx_power: // 0.1 µW = 0.0001 mW
    case Quantity::rx_power:
        value = decimal(count, 4);
        break;
    }
    if (!value)
        return std::nullopt;
    r.value = *value;
    // The level comes from the unrounded count: 5000 is 0.5 mW, 10 log10(0.5) is -3.0103, stored
    // as -301 at two places. A count of 0.3 rounds to zero and is reported as no light, without a
    // dBm value.
    if (quantity == Quantity::tx_power || quantity == Quantity::rx_power) {
        // Below the resolution there is no light to speak of; 10 log10(0)
        // would be minus infinity.
        if (r.value.scaled == 0)
            r.no_light = true;
        else
            r.dbm = decimal(10 * std::log10(count / 10000) * 100, 2);
    }
    return r;
}

FlagSet flag_set(Quantity quantity, int lane, bool high_alarm, bool low_alarm, bool high_warning,
                 bool low_warning)
{
    return FlagSet{quantity, lane, high_alarm, low_alarm, high_warning, low_warning};
}

namespace
{

// An alarm hides the warning on its own side. The high and low sides are judged separately, so one
// set can add two entries.
void add_flags(Module &m)
{
    for (const FlagSet &f : m.flags.sets) {
        if (f.high_alarm)
            m.out_of_range.push_back({f.quantity, f.lane, true, true, true});
        else if (f.high_warning)
            m.out_of_range.push_back({f.quantity, f.lane, false, true, true});
        if (f.low_alarm)
            m.out_of_range.push_back({f.quantity, f.lane, true, false, true});
        else if (f.low_warning)
            m.out_of_range.push_back({f.quantity, f.lane, false, false, true});
    }
}

// Alarms are tested before warnings, so a reading adds at most one entry per set of limits. A
// value equal to a limit is in range: with a high warning of 7000 (70.00 °C), 7000 adds nothing
// and 7001 adds a warning.
void compare(Module &m, const Reading &r, int lane)
{
    for (const Limits &l : m.thresholds.limits) {
        if (l.quantity != r.quantity)
            continue;
        const long long v = r.value.scaled;
        if (v > l.high_alarm.value.scaled)
            m.out_of_range.push_back({r.quantity, lane, true, true, false});
        else if (v > l.high_warning.value.scaled)
            m.out_of_range.push_back({r.quantity, lane, false, true, false});
        else if (v < l.low_alarm.value.scaled)
            m.out_of_range.push_back({r.quantity, lane, true, false, false});
        else if (v < l.low_warning.value.scaled)
            m.out_of_range.push_back({r.quantity, lane, false, false, false});
    }
}

} // namespace

// Available flags settle the matter even when none is raised; thresholds are not consulted then.
// An empty list means all in range only if out_of_range_known is true, otherwise there was nothing
// to judge by. Old entries are cleared, so a repeated call does not double them.
void find_out_of_range(Module &m)
{
    m.out_of_range.clear();
    m.out_of_range_known = false;
    if (m.flags.available) {
        m.out_of_range_known = true;
        add_flags(m);
        return;
    }
    if (!m.thresholds.available || !m.diagnostics.available)
        return;
    m.out_of_range_known = true;
    const Diagnostics &d = m.diagnostics;
    // Lane 0 stands for the module as a whole.
    if (d.temperature)
        compare(m, *d.temperature, 0);
    if (d.vcc)
        compare(m, *d.vcc, 0);
    for (const LaneReadings &lane : d.lanes)
        for (const auto &r : {lane.tx_bias, lane.tx_power, lane.rx_power})
            if (r)
                compare(m, *r, lane.lane);
}

} // namespace vexa::optics::detail
