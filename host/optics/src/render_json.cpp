// A decoded module as JSON, and the serialiser that writes its decimals
// exactly.
#include "fields.hpp"
#include "optics/render.hpp"
#include "render_support.hpp"

namespace vexa::optics
{

using nlohmann::json;

namespace
{

// A module's text field: each byte as the code point of the same number.
json field(const std::string &bytes)
{
    // JSON text must be valid UTF-8, and the serialiser by default throws on a string that is not,
    // so bytes from 0x80 up are written as two. Byte 0xE9 becomes 0xC3 0xA9.
    std::string utf8;
    for (const char ch : bytes) {
        // Plain char may be signed; without the cast 0xE9 would be negative, pass the test below
        // and be copied as it is.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            utf8 += ch;
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// A decimal as the double nearest to it, which serialises as its digits.
json number(const Decimal &d)
{
    // For example, 2500 at two places is written as 25.0, and 33012 at four places as 3.3012.
    return d.value();
}

// Chosen over the template below for decimals, so that they go through number().
json or_null(const std::optional<Decimal> &d)
{
    return d ? number(*d) : json(nullptr);
}
// An absent value becomes null, which keeps "not reported" apart from false or zero.
template <class T> json or_null(const std::optional<T> &v)
{
    return v ? json(*v) : json(nullptr);
}
json text_or_null(const std::string &s)
{
    return s.empty() ? json(nullptr) : json(s);
}

// A note of "no module data decoded" comes out as "No module data decoded."; an empty one is null.
json note_json(const std::string &s)
{
    return s.empty() ? json(nullptr) : json(detail::sentence(s));
}

json code_json(const Code &c)
{
    return json{{"code", c.value}, {"name", c.name}};
}
json code_json(const std::optional<Code> &c)
{
    return c ? code_json(*c) : json(nullptr);
}

// The key of a quantity, with its unit where it has one number.
const char *key_of(Quantity q)
{
    // Used for the threshold keys. diagnostics_json writes the same names as literals, so a change
    // here has to be made there too.
    switch (q) {
    case Quantity::temperature:
        return "temperature_c";
    case Quantity::vcc:
        return "vcc_v";
    case Quantity::tx_bias:
        return "tx_bias_ma";
    case Quantity::tx_power:
        return "tx_power";
    case Quantity::rx_power:
        return "rx_power";
    }
    return "";
}

// An optical power is {"mw", "dbm", "no_light"}; the others are a number.
json reading_json(const Reading &r)
{
    if (r.quantity != Quantity::tx_power && r.quantity != Quantity::rx_power)
        return number(r.value);
    // With no_light set, reading() leaves dbm unset, so it is written as null beside a power of
    // zero.
    return json{{"mw", number(r.value)}, {"dbm", or_null(r.dbm)}, {"no_light", r.no_light}};
}
json reading_json(const std::optional<Reading> &r)
{
    return r ? reading_json(*r) : json(nullptr);
}

// The set of keys is the same for each standard: what a module does not report is null, or an
// empty array or string, so a reader need not test for missing keys.
json identity_json(const Identity &id)
{
    json lengths = json::array();
    // "more" is true when the field was at its largest value, so the length is a lower bound
    // rather than a measure.
    for (const Length &l : id.lengths)
        lengths.push_back(json{
            {"medium", l.medium}, {"value", number(l.value)}, {"unit", l.unit}, {"more", l.more}});
    json applications = json::array();
    for (const Application &a : id.applications)
        applications.push_back(json{{"number", a.number},
                                    {"host_interface", a.host_interface},
                                    {"media_interface", a.media_interface},
                                    {"host_lanes", a.host_lanes},
                                    {"media_lanes", a.media_lanes},
                                    {"host_lane_options", a.host_lane_options}});
    const Wavelength &w = id.wavelength;
    json j;
    j["revision_compliance"] = or_null(id.revision_compliance);
    j["extended_identifier"] = code_json(id.extended_identifier);
    j["connector"] = code_json(id.connector);
    j["compliance"] = id.compliance;
    j["extended_compliance"] = code_json(id.extended_compliance);
    j["encoding"] = code_json(id.encoding);
    j["bit_rate_mbd"] = json{{"nominal", or_null(id.nominal_mbd)},
                             {"min", or_null(id.min_mbd)},
                             {"max", or_null(id.max_mbd)}};
    j["rate_identifier"] = code_json(id.rate_identifier);
    j["lengths"] = lengths;
    j["wavelength"] = json{{"available", w.available},
                           {"nm", or_null(w.nm)},
                           {"tolerance_nm", or_null(w.tolerance_nm)},
                           {"cable", w.cable},
                           {"note", text_or_null(w.note)}};
    j["transmitter_technology"] = code_json(id.transmitter_technology);
    j["media_type"] = code_json(id.media_type);
    j["applications"] = applications;
    j["vendor"] = field(id.vendor);
    j["oui"] = detail::oui_text(id.oui);
    j["part_number"] = field(id.part_number);
    j["revision"] = field(id.revision);
    // Serial and date code count only when the extended fields were accepted. Null tells that case
    // from an empty field, and extended_fields below gives the reason.
    j["serial"] = id.extended_fields ? field(id.serial) : json(nullptr);
    j["date_code"] = id.extended_fields ? field(id.date_code) : json(nullptr);
    // Null when decode() could not read a date from the date code; the raw text still stands in
    // date_code.
    j["date"] = or_null(id.date);
    j["diagnostic_type"] = id.diagnostic_type ? json{{"code", id.diagnostic_type->value},
                                                     {"features", id.diagnostic_features}}
                                              : json(nullptr);
    j["options"] = id.options;
    j["enhanced_options"] = id.enhanced_options;
    j["sff8472_compliance"] = code_json(id.sff8472_compliance);
    j["power_class"] = id.power_class ? json{{"class", id.power_class->power_class},
                                             {"max_w", or_null(id.power_class->max_w)}}
                                      : json(nullptr);
    j["cdr"] = or_null(id.cdr);
    j["tx_cdr"] = or_null(id.tx_cdr);
    j["rx_cdr"] = or_null(id.rx_cdr);
    j["flat_memory"] = or_null(id.flat_memory);
    j["max_case_temperature_c"] = or_null(id.max_case_temperature_c);
    j["extended_fields"] = id.extended_fields;
    return j;
}

json diagnostics_json(const Diagnostics &d)
{
    json lanes = json::array();
    for (const LaneReadings &l : d.lanes)
        lanes.push_back(json{{"lane", l.lane},
                             {"tx_bias_ma", reading_json(l.tx_bias)},
                             {"tx_power", reading_json(l.tx_power)},
                             {"rx_power", reading_json(l.rx_power)}});
    json calibration = nullptr;
    // Calibration is left null when diagnostics are unavailable, even if a calibration kind is
    // stored.
    if (d.available && d.calibration)
        calibration = *d.calibration == Calibration::internal ? "internal" : "external";
    return json{{"available", d.available},
                {"note", note_json(d.note)},
                {"calibration", calibration},
                {"temperature_c", reading_json(d.temperature)},
                {"vcc_v", reading_json(d.vcc)},
                {"rx_power_type", text_or_null(d.rx_power_type)},
                {"lanes", lanes}};
}

json thresholds_json(const Thresholds &t)
{
    // The limits share one object with available and note. A quantity without limits gets no key
    // at all, unlike a missing reading, which is null. A second set of limits for the same
    // quantity would replace the first.
    json j{{"available", t.available}, {"note", note_json(t.note)}};
    for (const Limits &l : t.limits)
        j[key_of(l.quantity)] = json{{"high_alarm", reading_json(l.high_alarm)},
                                     {"low_alarm", reading_json(l.low_alarm)},
                                     {"high_warning", reading_json(l.high_warning)},
                                     {"low_warning", reading_json(l.low_warning)}};
    return j;
}

// Quantities are named by quantity_key here, "temperature" and not "temperature_c", because a flag
// carries no number and so no unit. Sets with no flag raised are listed as well.
json flags_json(const Flags &f)
{
    json sets = json::array();
    for (const FlagSet &s : f.sets)
        sets.push_back(json{{"quantity", quantity_key(s.quantity)},
                            {"lane", s.lane},
                            {"high_alarm", s.high_alarm},
                            {"low_alarm", s.low_alarm},
                            {"high_warning", s.high_warning},
                            {"low_warning", s.low_warning}});
    return json{{"available", f.available}, {"note", note_json(f.note)}, {"sets", sets}};
}

// Each lane state has three values: true, false, or null when the module gave none.
json status_json(const Status &s)
{
    json lanes = json::array();
    for (const LaneStatus &l : s.lanes)
        lanes.push_back(json{{"lane", l.lane},
                             {"tx_disable", or_null(l.tx_disable)},
                             {"soft_tx_disable", or_null(l.soft_tx_disable)},
                             {"tx_fault", or_null(l.tx_fault)},
                             {"tx_los", or_null(l.tx_los)},
                             {"rx_los", or_null(l.rx_los)}});
    return json{{"available", s.available},
                {"note", note_json(s.note)},
                {"data_ready", or_null(s.data_ready)},
                {"module_state", or_null(s.module_state)},
                {"lanes", lanes}};
}

json out_of_range_json(const Module &m)
{
    json entries = json::array();
    for (const OutOfRange &o : m.out_of_range)
        entries.push_back(json{{"quantity", quantity_key(o.quantity)},
                               {"lane", o.lane},
                               {"level", o.alarm ? "alarm" : "warning"},
                               {"side", o.high ? "high" : "low"}});
    json source = nullptr;
    // Follows the precedence in find_out_of_range, where available flags win over thresholds; the
    // two have to change together. With known false the source is null, and the empty entries say
    // nothing about the readings.
    if (m.out_of_range_known)
        source = m.flags.available ? "flags" : "thresholds";
    return json{{"known", m.out_of_range_known}, {"source", source}, {"entries", entries}};
}

} // namespace

// The top-level keys are the same for each verdict. Only a decoded module has an identity object;
// the sections after it are written in any case, and their notes say why they are empty.
json to_json(const Module &m)
{
    json notes = json::array();
    for (const std::string &n : m.notes)
        notes.push_back(detail::sentence(n));
    json check_codes = json::array();
    for (const CheckCode &c : m.check_codes) {
        // The other states hold only placeholders, offset -1 and zeros, which would read as real
        // codes if they were written out.
        const bool has_code = c.state == CheckState::ok || c.state == CheckState::failed;
        check_codes.push_back(json{{"name", c.name},
                                   {"range", c.range},
                                   {"state", check_state_name(c.state)},
                                   {"offset", has_code ? json(c.offset) : json(nullptr)},
                                   {"stored", has_code ? json(c.stored) : json(nullptr)},
                                   {"computed", has_code ? json(c.computed) : json(nullptr)}});
    }
    const bool decoded = m.verdict == Verdict::decoded;
    json j;
    j["verdict"] = verdict_name(m.verdict);
    j["statement"] = m.statement.empty() ? json(nullptr) : json(detail::sentence(m.statement));
    j["notes"] = notes;
    // With bad_size no identifier was read, and with blank it is just the fill byte. A failed
    // check code or an unknown identifier still shows it, which tells the reader what was plugged
    // in.
    const bool has_identifier = m.verdict != Verdict::bad_size && m.verdict != Verdict::blank;
    j["identifier"] = has_identifier ? code_json(m.identity.identifier) : json(nullptr);
    // standard_name gives an empty string for none; null is written instead. After a failed check
    // code the standard is still there, because withhold_all keeps it.
    j["standard"] = m.identity.standard == Standard::none
                        ? json(nullptr)
                        : json(standard_name(m.identity.standard));
    j["identity"] = decoded ? identity_json(m.identity) : json(nullptr);
    j["check_codes"] = check_codes;
    j["diagnostics"] = diagnostics_json(m.diagnostics);
    j["thresholds"] = thresholds_json(m.thresholds);
    j["flags"] = flags_json(m.flags);
    j["status"] = status_json(m.status);
    j["out_of_range"] = out_of_range_json(m);
    return j;
}

} // namespace vexa::optics

namespace vexa::optics::detail
{

// Messages are kept in lower case without a full stop so they can be joined, and become sentences
// only on output. Only an ASCII letter at the start is raised, so a leading digit or capital
// stays, and a final full stop is not doubled.
std::string sentence(const std::string &text)
{
    // Must come first: the first and last characters are read below, and an empty string has no
    // last one.
    if (text.empty())
        return text;
    std::string s = text;
    if (s[0] >= 'a' && s[0] <= 'z')
        s[0] = static_cast<char>(s[0] - 'a' + 'A');
    if (s.back() != '.')
        s += '.';
    return s;
}

} // namespace vexa::optics::detail
