// A decoded module as text for a person: one field a line, labels aligned.
#include "fields.hpp"
#include "optics/render.hpp"
#include "render_support.hpp"

#include <cstdio>

namespace vexa::optics
{

namespace
{

// The column where values start, counted with the indent, the label and its colon. A longer label
// pushes its value to the right instead of being cut.
constexpr size_t label_width = 22;

// Pads the indented label with spaces up to label_width, so that values line up. "  Identifier:"
// takes 13 characters and gets 9 spaces. A label that reaches the width still gets one space: "
// Max case temperature:" takes 23, so its value starts two columns further right than the rest.
std::string line(const std::string &label, const std::string &value, size_t indent = 2)
{
    std::string l = std::string(indent, ' ') + label + ":";
    if (l.size() < label_width)
        l.append(label_width - l.size(), ' ');
    else
        l += ' ';
    return l + value + "\n";
}

// The number comes first, so a code without a name still prints; the brackets go together with the
// name.
std::string code_text(const Code &c)
{
    std::string text = detail::hex8(c.value);
    return c.name.empty() ? text : text + " (" + c.name + ")";
}

// The separator goes in front of a part once out holds text, so {"a", "b"} gives "a, b" with
// nothing trailing. Empty leading parts add no separator, and an empty list gives an empty string.
std::string join(const std::vector<std::string> &parts, const char *separator = ", ")
{
    std::string out;
    for (const std::string &p : parts)
        out += (out.empty() ? "" : separator) + p;
    return out;
}

// Fills in a word where join would return an empty string and leave a label with nothing after it.
std::string or_none(const std::vector<std::string> &parts)
{
    return parts.empty() ? "none" : join(parts);
}

std::string yes_no(bool b)
{
    return b ? "yes" : "no";
}

// Without a nominal rate the limits are not looked at, since the SFP decoder derives them from it.
// With one, the lower and the upper limit are appended independently, so a module that states one
// margin shows just that one.
std::string bit_rate(const Identity &id)
{
    if (!id.nominal_mbd)
        return "not specified";
    std::string text = std::to_string(*id.nominal_mbd) + " MBd nominal";
    if (id.min_mbd)
        text += ", " + std::to_string(*id.min_mbd) + " MBd min";
    if (id.max_mbd)
        text += ", " + std::to_string(*id.max_mbd) + " MBd max";
    return text;
}

// A set more flag makes the value a lower bound, giving text such as "SMF over 254 km".
std::string lengths(const Identity &id)
{
    std::vector<std::string> parts;
    for (const Length &l : id.lengths)
        parts.push_back(l.medium + " " + (l.more ? "over " : "") + l.value.text() + " " + l.unit);
    return or_none(parts);
}

// Tries a wavelength in nm, then a cable's list of properties, then the decoder's note alone. A
// copper cable with an empty list falls to the last case and reads "not available: copper cable:
// no wavelength".
std::string wavelength(const Wavelength &w)
{
    if (w.nm) {
        std::string text = w.nm->text() + " nm";
        // A tolerance of zero is dropped like a missing one, so the text does not claim an exact
        // wavelength.
        if (w.tolerance_nm && w.tolerance_nm->scaled != 0)
            text += " ± " + w.tolerance_nm->text() + " nm";
        return text;
    }
    if (!w.cable.empty())
        return w.note + " (" + join(w.cable) + ")";
    return "not available: " + w.note;
}

// Semicolons part the applications because commas already divide the fields inside one. An empty
// list gives an empty string; identity_text tests for that and prints "none".
std::string applications(const Identity &id)
{
    std::vector<std::string> parts;
    for (const Application &a : id.applications) {
        // The fixed text and the two codes take about 50 characters, which leaves room for the
        // three numbers; snprintf bounds the write in any case.
        char text[96];
        std::snprintf(text, sizeof text,
                      "%d: host 0x%02x, media 0x%02x, %d host lanes, %d media lanes", a.number,
                      a.host_interface, a.media_interface, a.host_lanes, a.media_lanes);
        parts.push_back(text);
    }
    return join(parts, "; ");
}

std::string check_codes(const Module &m)
{
    std::vector<std::string> parts;
    for (const CheckCode &c : m.check_codes) {
        std::string text = c.name + " " + check_state_name(c.state);
        // Both values are shown where they differ, so a reader can compare them. A matching code
        // would print the same byte twice, and one that was not read has no pair to show.
        if (c.state == CheckState::failed)
            text += " (" + detail::hex8(c.stored) + " stored, " + detail::hex8(c.computed) +
                    " computed)";
        parts.push_back(text);
    }
    return join(parts);
}

// A reading with its unit: "+25.00°C", "3.3000 V", "0.5000 mW (-3.01 dBm)",
// "0.0000 mW (no light)".
std::string reading_text(const Reading &r)
{
    // A temperature can be negative, so it gets an explicit plus from zero upwards, and its unit
    // follows without a space.
    if (r.quantity == Quantity::temperature)
        return (r.value.scaled >= 0 ? "+" : "") + r.value.text() + "°C";
    std::string text = r.value.text() + " " + quantity_unit(r.quantity);
    // Tested before dbm because zero power has no finite value in dBm; the words stand in its
    // place.
    if (r.no_light)
        text += " (no light)";
    else if (r.dbm)
        text += " (" + r.dbm->text() + " dBm)";
    return text;
}

std::string lane_list(const std::vector<int> &lanes)
{
    std::string out;
    for (int l : lanes)
        out += (out.empty() ? "" : ", ") + std::to_string(l);
    return out;
}

// An empty optional means that the module does not report a signal, which then stays out of the
// text. That differs from a signal reported as off. If nothing is reported, the result is an empty
// string.
std::string status_text(const Status &s)
{
    std::vector<std::string> parts;
    if (s.module_state)
        parts.push_back("module state " + *s.module_state);
    if (s.data_ready)
        parts.push_back(*s.data_ready ? "data ready" : "data not ready");
    // Pairs a label with a pointer to member, so that one loop serves the five signals. A further
    // signal needs just another row in the table.
    struct Field {
        const char *name;
        std::optional<bool> LaneStatus::*member;
    };
    constexpr Field fields[] = {{"TX disable pin", &LaneStatus::tx_disable},
                                {"soft TX disable", &LaneStatus::soft_tx_disable},
                                {"TX fault", &LaneStatus::tx_fault},
                                {"TX LOS", &LaneStatus::tx_los},
                                {"RX LOS", &LaneStatus::rx_los}};
    for (const Field &f : fields) {
        // Keeps a signal that no lane reports apart from one that is reported but set nowhere: the
        // first is dropped, the second prints "on no lane".
        bool reported = false;
        std::vector<int> set;
        for (const LaneStatus &l : s.lanes) {
            if (!(l.*f.member))
                continue;
            reported = true;
            // The test above asks whether the optional holds a value, this one what the value is.
            if (*(l.*f.member))
                set.push_back(l.lane);
        }
        if (!reported)
            continue;
        // One lane needs no number: "RX LOS off". With four lanes and the signal set on the first
        // and third, the text is "RX LOS on lanes 1, 3".
        if (s.lanes.size() == 1)
            parts.push_back(std::string(f.name) + " " + (set.empty() ? "off" : "on"));
        else
            parts.push_back(std::string(f.name) + " " +
                            (set.empty()       ? "on no lane"
                             : set.size() == 1 ? "on lane " + lane_list(set)
                                               : "on lanes " + lane_list(set)));
    }
    return join(parts);
}

// Keeps three answers apart: not known when there was nothing to compare, "none" when nothing was
// out of range, and otherwise the list.
std::string out_of_range_text(const Module &m)
{
    if (!m.out_of_range_known)
        return "not known (no flags, or no thresholds and readings)";
    if (m.out_of_range.empty())
        return "none";
    std::vector<std::string> parts;
    // Status is counted as well as readings, because a QSFP module whose data is not ready has no
    // lane readings but still has status for four lanes.
    const bool many_lanes = m.diagnostics.lanes.size() > 1 || m.status.lanes.size() > 1;
    for (const OutOfRange &o : m.out_of_range) {
        std::string text = quantity_label(o.quantity);
        // Lane 0 marks a quantity of the whole module, such as temperature, so it gets no lane
        // number.
        if (o.lane != 0 && many_lanes)
            text += " lane " + std::to_string(o.lane);
        text += std::string(o.high ? " above its high " : " below its low ") +
                (o.alarm ? "alarm" : "warning");
        parts.push_back(text);
    }
    // The source is named once, from the first entry. This relies on the list coming wholly from
    // flags or wholly from readings.
    return join(parts) + (m.out_of_range.front().from_flags ? " (the module's flags)"
                                                            : " (readings against thresholds)");
}

} // namespace

// Keeps control characters in a module's text off the terminal. Bytes outside 0x20-0x7E become a
// hex escape, so 0x0A turns into "\x0a" and a field stays on its line.
std::string printable(const std::string &field)
{
    std::string out;
    // An escape takes four characters and the terminating null, five of these eight.
    char hex[8];
    for (const char ch : field) {
        // A plain char may be signed. Without the cast, byte 0xE9 could be negative and print
        // sign-extended as ffffffe9.
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F) {
            out += ch;
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// Writes rows of 16 bytes: address, hex, then the same bytes as text. first is the address of the
// first byte, so with 0x80 the rows are labelled 80, 90 and so on. An empty span gives an empty
// string.
std::string hexdump(std::span<const uint8_t> bytes, size_t first)
{
    std::string out;
    // Sized for the widest address: a 64-bit size_t takes up to 16 hex digits, then come the colon
    // and the terminating null.
    char cell[24];
    for (size_t row = 0; row < bytes.size(); row += 16) {
        std::snprintf(cell, sizeof cell, "%02zx:", first + row);
        out += cell;
        std::string ascii;
        // The second bound ends a short last row: 20 bytes give a row of 16 and a row of 4.
        for (size_t i = row; i < row + 16 && i < bytes.size(); ++i) {
            std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
            out += cell;
            // One character for one byte, unlike the escapes of printable, so a character's place
            // in the text gives its byte's place in the row.
            ascii += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
        }
        out += "    " + ascii + "\n";
    }
    return out;
}

// Puts a space between bytes but none at the ends: 0x0a and 0xff give "0a ff".
std::string hex_bytes(std::span<const uint8_t> bytes)
{
    std::string out;
    char cell[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02x", bytes[i]);
        if (i != 0)
            out += ' ';
        out += cell;
    }
    return out;
}

// Prints the identity in a fixed order and skips lines whose optional field the decoder did not
// set. The standard decides some lines and labels: CMIS modules list applications where the others
// have compliance codes and a bit rate. Notes come last.
std::string identity_text(const Module &m)
{
    const Identity &id = m.identity;
    std::string out;
    if (m.verdict != Verdict::bad_size && m.verdict != Verdict::blank)
        out += line("Identifier", code_text(id.identifier));
    // A module that was not decoded ends here, as the fields below would be empty. Check codes are
    // still printed where there are some, since a failed one can be the reason for stopping.
    if (m.verdict != Verdict::decoded) {
        if (!m.check_codes.empty())
            out += line("Check codes", check_codes(m));
        return out + "  " + detail::sentence(m.statement) + "\n";
    }
    std::string standard = standard_name(id.standard);
    // The SFP decoder fills the first of these fields and the QSFP decoder the second, so at most
    // one branch applies to their modules.
    if (id.sff8472_compliance)
        standard += " (" + id.sff8472_compliance->name + ")";
    else if (id.revision_compliance)
        standard += std::string(" (") + (id.standard == Standard::cmis ? "revision " : "") +
                    *id.revision_compliance + ")";
    out += line("Standard", standard);
    if (id.extended_identifier)
        out += line("Extended identifier", code_text(*id.extended_identifier));
    if (id.connector)
        out += line("Connector", code_text(*id.connector));
    if (id.standard != Standard::cmis)
        out += line("Compliance", or_none(id.compliance));
    if (id.extended_compliance)
        out += line("Extended compliance", code_text(*id.extended_compliance));
    if (id.encoding)
        out += line("Encoding", code_text(*id.encoding));
    if (id.standard != Standard::cmis)
        out += line("Bit rate", bit_rate(id));
    if (id.rate_identifier)
        out += line("Rate identifier", code_text(*id.rate_identifier));
    if (id.media_type)
        out += line("Media type", code_text(*id.media_type));
    if (id.standard == Standard::cmis)
        out += line("Applications", id.applications.empty() ? "none" : applications(id));
    if (id.transmitter_technology)
        out += line(id.standard == Standard::cmis ? "Media technology" : "Transmitter",
                    code_text(*id.transmitter_technology));
    out += line("Lengths", lengths(id));
    out += line("Wavelength", wavelength(id.wavelength));
    out += line("Vendor", printable(id.vendor) + " (OUI " + detail::oui_text(id.oui) + ")");
    out += line("Part number", printable(id.part_number));
    out += line("Revision", printable(id.revision));
    // False after a failed CC_EXT: the serial number and date code lie in the bytes it covers, so
    // their lines are left out and not printed empty.
    if (id.extended_fields) {
        out += line("Serial", printable(id.serial));
        out += line("Date code", printable(id.date_code) + (id.date ? " (" + *id.date + ")" : ""));
    }
    if (id.power_class)
        out += line(
            "Power class",
            std::to_string(id.power_class->power_class) +
                (id.power_class->max_w ? " (" + id.power_class->max_w->text() + " W max)" : ""));
    // An SFP module has one bit for its retimer or CDR, a QSFP module one for each direction,
    // hence two separate fields.
    if (id.cdr)
        out += line("Retimer or CDR", yes_no(*id.cdr));
    if (id.tx_cdr && id.rx_cdr)
        out += line("CDR", "TX " + yes_no(*id.tx_cdr) + ", RX " + yes_no(*id.rx_cdr));
    if (id.flat_memory)
        out += line("Memory", *id.flat_memory ? "flat (upper page 00h only)" : "paged");
    if (id.max_case_temperature_c)
        out += line("Max case temperature", std::to_string(*id.max_case_temperature_c) + "°C");
    // The SFP and QSFP decoders leave this code's name empty, so the meanings of its bits are
    // added from the feature list.
    if (id.diagnostic_type)
        out += line("Diagnostic type", detail::hex8(id.diagnostic_type->value) + " (" +
                                           or_none(id.diagnostic_features) + ")");
    // The QSFP decoder adds options from byte 147 before it reaches the extended fields, so the
    // list can hold entries even after CC_EXT failed. Those are shown; an empty list is then
    // hidden, because "none" would claim something unknown.
    if (id.standard != Standard::cmis && (id.extended_fields || !id.options.empty()))
        out += line("Options", or_none(id.options));
    if (id.extended_fields && id.standard != Standard::cmis)
        out += line("Enhanced options", or_none(id.enhanced_options));
    out += line("Check codes", check_codes(m));
    for (const std::string &note : m.notes)
        out += line("Note", detail::sentence(note));
    return out;
}

// Prints readings, thresholds, flags, status and the out-of-range result as separate blocks. The
// first four have their own available field and a note that says why they are missing: a QSFP
// module with flat memory can have readings but no thresholds.
std::string diagnostics_text(const Module &m)
{
    if (m.verdict != Verdict::decoded)
        return "  " + detail::sentence(m.statement) + "\n";
    const Diagnostics &d = m.diagnostics;
    std::string out;
    if (!d.available) {
        out += line("Diagnostics", "not available: " + d.note);
    } else {
        // Dereferenced without a test: a decoder that sets available must set calibration too, as
        // the SFP and QSFP decoders do.
        out +=
            line("Calibration", *d.calibration == Calibration::internal ? "internal" : "external");
        if (d.temperature)
            out += line("Temperature", reading_text(*d.temperature));
        if (d.vcc)
            out += line("Vcc", reading_text(*d.vcc));
        // With one lane, its readings become lines of their own; otherwise a lane is one line that
        // joins its readings.
        const bool one_lane = d.lanes.size() == 1;
        for (const LaneReadings &l : d.lanes) {
            std::vector<std::string> parts;
            for (const auto &r : {l.tx_bias, l.tx_power, l.rx_power}) {
                // A reading can be missing by itself: RX power when the calibration constants give
                // no number, TX power when a QSFP module does not monitor it.
                if (!r)
                    continue;
                if (one_lane)
                    out += line(quantity_label(r->quantity), reading_text(*r));
                else
                    parts.push_back(std::string(quantity_label(r->quantity)) + " " +
                                    reading_text(*r));
            }
            if (!one_lane)
                out += line("Lane " + std::to_string(l.lane), join(parts));
        }
        // Average or OMA qualifies lane power, so the line goes when there are no lanes, as with a
        // copper cable.
        if (!d.lanes.empty())
            out += line("RX power type", d.rx_power_type);
        if (!d.note.empty())
            out += line("Note", detail::sentence(d.note));
    }
    const Thresholds &t = m.thresholds;
    if (!t.available) {
        out += line("Thresholds", "not available: " + t.note);
    } else {
        // This line states the order of the four values in the rows below, so the two must change
        // together.
        out += line("Thresholds", "low alarm / low warning / high warning / high alarm");
        for (const Limits &l : t.limits)
            out += line(quantity_label(l.quantity),
                        reading_text(l.low_alarm) + " / " + reading_text(l.low_warning) + " / " +
                            reading_text(l.high_warning) + " / " + reading_text(l.high_alarm),
                        4);
        if (!t.note.empty())
            out += line("Note", detail::sentence(t.note));
    }
    const Flags &f = m.flags;
    if (!f.available) {
        out += line("Flags", "not available: " + f.note);
    } else {
        std::vector<std::string> set;
        // Flags can exist while the lane readings do not, so the status lanes count here too.
        const bool many_lanes = d.lanes.size() > 1 || m.status.lanes.size() > 1;
        for (const FlagSet &s : f.sets) {
            std::string who = quantity_label(s.quantity);
            if (s.lane != 0 && many_lanes)
                who += " lane " + std::to_string(s.lane);
            const std::pair<bool, const char *> bits[] = {{s.high_alarm, "high alarm"},
                                                          {s.low_alarm, "low alarm"},
                                                          {s.high_warning, "high warning"},
                                                          {s.low_warning, "low warning"}};
            for (const auto &[on, name] : bits)
                if (on)
                    set.push_back(who + " " + name);
        }
        // "none set" means that flags were read and are clear, which differs from having no flags
        // to read.
        out += line("Flags", set.empty() ? "none set" : join(set));
    }
    out += line("Status",
                m.status.available ? status_text(m.status) : "not available: " + m.status.note);
    out += line("Out of range", out_of_range_text(m));
    return out;
}

// Gives one line for a module: its main fields if decoded, otherwise the reason why not. The
// serial number is dropped when the extended fields failed their check.
std::string summary_text(const Module &m)
{
    const Identity &id = m.identity;
    // Without a default label a compiler can warn when a new verdict has no case; the return after
    // the switch serves a value outside the enumeration.
    switch (m.verdict) {
    case Verdict::decoded:
        return id.identifier.name + "  " + printable(id.vendor) + "  " + printable(id.part_number) +
               (id.extended_fields ? "  S/N " + printable(id.serial) : "") + "  (" +
               standard_name(id.standard) + ")";
    case Verdict::blank:
        return "blank EEPROM";
    case Verdict::unknown_identifier:
        return "unknown module (identifier " + detail::hex8(id.identifier.value) + ", " +
               id.identifier.name + ")";
    case Verdict::check_failed:
        return id.identifier.name + "  check code failed: not decoded";
    case Verdict::bad_size:
        return "module memory of " + std::to_string(m.raw.lower.size()) + " bytes: not decoded";
    }
    return "";
}

} // namespace vexa::optics
