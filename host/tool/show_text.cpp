// "show" as text: one object a line, names aligned in a column, readings
// with their units, states coloured on a terminal.
#include "thresholds.hpp"
#include "views.hpp"

#include "vexa/status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vexa::tool
{

namespace
{

// One row of a block. The name goes in without its colon, which block adds, and the value arrives
// already painted, so only names are measured for the column.
struct Line {
    std::string name;
    std::string value;
};

// A titled block of "name:  value" lines, the values in one column.
std::string block(const std::string &title, const std::vector<Line> &lines)
{
    // The width counts the colon, so a longest name of 9 characters gives 10, and padding to 12
    // leaves two blanks before its value.
    size_t width = 0;
    for (const Line &l : lines)
        width = std::max(width, l.name.size() + 1);
    std::string out = title + "\n";
    for (const Line &l : lines)
        out += "  " + pad(l.name + ":", width + 2) + l.value + "\n";
    // The blank line parts this block from the next one; show_text trims it after the last. A
    // block without lines is its title alone.
    return out + "\n";
}

// The object's number as the commands take it ("fan set 3"), before its
// description, or its identifier when the library gave none (a record it
// could not fill): " 3  Fan Tray 2, Left Fan".
std::string description(oid id, const oid_header &hdr)
{
    // strnlen keeps the read inside the array when a description fills it without a closing NUL.
    const std::string text(hdr.description, strnlen(hdr.description, sizeof hdr.description));
    char number[16];
    std::snprintf(number, sizeof number, "%2u  ", OID_NUMBER_GET(id));
    return number + (text.empty() ? oid_text(id) : printable(text));
}

// A FRU text field without the blanks that pad it, made harmless.
std::string fru_text(const char *text, size_t size)
{
    return printable(fru_field(text, size));
}

// "  MODEL  S/N SERIAL" of a unit's FRU texts, each only when there is one.
std::string fru_identity(const char (&model)[FRU_TEXT_SIZE], const char (&serial)[FRU_TEXT_SIZE])
{
    // Each part brings its own two leading blanks, so callers append the result as it is, and a
    // unit with neither text adds nothing.
    const std::string m = fru_text(model, sizeof model), n = fru_text(serial, sizeof serial);
    return (m.empty() ? "" : "  " + m) + (n.empty() ? "" : "  S/N " + n);
}

// The common form of a failed read in every section: the painted word, then the text of the
// library's status.
std::string error_value(const Style &style, int status)
{
    return paint_state(style, "error") + "  " + status_text(status);
}

// The error and absent states return early, because then there is no reading to format. A failed
// sensor loses its temperature but still lists its thresholds.
std::string thermal_value(const Style &style, const ThermalView &t)
{
    const std::string state = unit_state(t.status, t.record.status);
    if (state == "error")
        return error_value(style, t.status);
    if (state == "absent")
        return paint_state(style, state);
    std::string v = celsius(t.record.temperature);
    if (state == "failed")
        v = paint_state(style, state);
    // Thresholds and threshold_names are matched by index, so both must keep the same order.
    if (const auto thresholds = thresholds_of(t)) {
        v += "  (";
        for (size_t i = 0; i < thresholds->size(); ++i)
            v +=
                (i ? ", " : "") + std::string(threshold_names[i]) + " " + celsius((*thresholds)[i]);
        v += ")";
    }
    // As `sensors` marks a reading beyond a limit: the highest one crossed.
    if (const Alarm alarm = alarm_of(t); alarm != Alarm::none)
        v += "  " + paint(style, alarm == Alarm::warning ? "warning" : "critical",
                          "ALARM (" + std::string(alarm_name(alarm)) + ")");
    return v;
}

// A fan's speed comes first, then the percentage and target in brackets, then the FRU texts. Error
// and absent return before any of these are taken from the record.
std::string fan_value(const Style &style, const FanView &f)
{
    const std::string state = unit_state(f.status, f.record.status);
    if (state == "error")
        return error_value(style, f.status);
    if (state == "absent")
        return paint_state(style, state);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%6d RPM", f.record.rpm);
    // A failed fan's record carries no speed (the library gives 0 for it).
    const bool failed = state == "failed";
    std::string v = failed ? paint_state(style, state) : std::string(buf);
    // The bracket is collected apart so that the comma appears only between two parts: 40 percent
    // with a target of 5400 gives "(40%, target 5400 RPM)". A failed fan can still show its
    // target, which does not come from its record.
    std::string detail;
    if ((f.record.caps & FAN_CAPS_PERCENTAGE) && !failed)
        detail = std::to_string(f.record.percentage) + "%";
    if (f.target_rpm)
        detail += (detail.empty() ? "" : ", ") + std::string("target ") +
                  std::to_string(*f.target_rpm) + " RPM";
    if (!detail.empty())
        v += "  (" + detail + ")";
    v += fru_identity(f.record.model, f.record.serial);
    // The fan type the FRU EEPROM records (for a supply's fan, the one its
    // supply's FRU type gives).
    if (f.record.status & FAN_STATUS_TYPE_1)
        v += "  FRU type 1";
    else if (f.record.status & FAN_STATUS_TYPE_2)
        v += "  FRU type 2";
    return v;
}

// Unlike a fan, a supply always shows its state word, and the FRU texts and kind follow for any
// state but error, absent included.
std::string psu_value(const Style &style, const PsuView &p)
{
    const std::string state = unit_state(p.status, p.record.status);
    if (state == "error")
        return error_value(style, p.status);
    std::string v = paint_state(style, state);
    if (state == "failed")
        v += "  (power not good)";
    v += fru_identity(p.record.model, p.record.serial);
    // The kind of supply its FRU type says (types 1 and 2: A, 3 and 4: B).
    if (p.record.caps & PSU_CAPS_KIND_A)
        v += "  FRU kind A";
    else if (p.record.caps & PSU_CAPS_KIND_B)
        v += "  FRU kind B";
    return v;
}

// The fans argument is the text that take_snapshot prepared, empty for an LED that belongs to no
// fan tray.
std::string led_value(const Style &style, const LedView &l, const std::string &fans)
{
    if (l.status < 0)
        return error_value(style, l.status);
    // The longest colour name, "yellow-blinking", has 15 characters, so a column of 16 still
    // leaves a blank before the bracketed state name.
    std::string v = led_mode_name(l.record.mode);
    if (!l.state.empty())
        v = pad(v, 16) + "(" + l.state + ")";
    if (!fans.empty())
        v += "  the LED of " + fans;
    return v;
}

// Reading and decoding fail separately: the first status means that no bytes were had, the second
// that the bytes were had but not understood.
std::string eeprom_block(const Style &style, const EepromView &e)
{
    std::string out = "System EEPROM\n";
    if (e.status < 0)
        return out + "  " + error_value(style, e.status) + "\n\n";
    if (e.decode_status < 0)
        return out + "  " + error_value(style, e.decode_status) +
               " (not a valid TlvInfo image)\n\n";
    // The library's own display, one field a line, re-indented.
    size_t start = 0;
    // A last line without a newline ends at the end of the text; start then lands one past the
    // size and the loop stops.
    while (start < e.text.size()) {
        size_t end = e.text.find('\n', start);
        if (end == std::string::npos)
            end = e.text.size();
        std::string line = e.text.substr(start, end - start);
        // For a line of blanks only, find_first_not_of gives npos and erase clears the whole line,
        // which the next test then drops.
        line.erase(0, line.find_first_not_of(' '));
        if (!line.empty())
            out += "  " + printable(line) + "\n";
        start = end + 1;
    }
    return out + "\n";
}

std::string ports_block(const Style &style, const PortsView &p)
{
    // The ports are visited in the order read_ports stored them, which is ascending, as ranges
    // needs to join neighbours.
    std::vector<int> present, loss, fault;
    // Set once a port with a module has any TX-fault reading, even a false one. It tells "none",
    // where the signal was read and is quiet, from no line at all, where no module gave a reading.
    bool reads_tx_fault = false;
    for (const PortView &port : p.ports) {
        if (port.present)
            present.push_back(port.port);
        // An empty cage has no signal to lose.
        if (port.present && port.rx_los.value_or(false))
            loss.push_back(port.port);
        if (port.present && port.tx_fault.value_or(false))
            fault.push_back(port.port);
        reads_tx_fault = reads_tx_fault || (port.present && port.tx_fault);
    }
    std::string out = "Optical ports (" + std::to_string(p.count) + " ports, " +
                      std::to_string(present.size()) + " modules)\n";
    // With the presence unknown, read_ports marks no port as present, so there is nothing to list
    // below and the error ends the block.
    if (p.presence_status < 0)
        return out + "  presence: " + error_value(style, p.presence_status) + "\n\n";
    out += "  present:  " + (present.empty() ? std::string("none") : ranges(present)) + "\n";
    // A library that has no RX-loss bitmap answers ST_UNSUPPORTED, which is not a failure and
    // prints no line; other statuses print as errors.
    if (p.rx_los_status == ST_OK)
        out += "  RX loss:  " + (loss.empty() ? std::string("none") : ranges(loss)) + "\n";
    else if (p.rx_los_status != ST_UNSUPPORTED)
        out += "  RX loss:  " + error_value(style, p.rx_los_status) + "\n";
    if (reads_tx_fault)
        out += "  TX fault: " + (fault.empty() ? std::string("none") : ranges(fault)) + "\n";
    for (const PortView &port : p.ports) {
        if (!port.present)
            continue;
        char head[32];
        std::snprintf(head, sizeof head, "  port %-3d ", port.port);
        out += head;
        // A module whose memory could not be read gets an error on its own line, and the ports
        // after it are still listed.
        if (port.eeprom_status < 0) {
            out += error_value(style, port.eeprom_status) + "\n";
            continue;
        }
        out += module_line(style, port) + "\n";
    }
    return out + "\n";
}

} // namespace

// The sign is always printed: 45500 gives "+45.5°C" and -5000 gives "-5.0°C". The thresholds use
// this form as well.
std::string celsius(int millidegrees)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.1f°C", millidegrees / 1000.0);
    return buf;
}

// Joins runs of consecutive numbers: 1, 2, 3, 7 becomes "1-3, 7", and no numbers give an empty
// text, for which callers print "none". The input must be ascending and without duplicates, since
// only a step of exactly one extends a run.
std::string ranges(const std::vector<int> &numbers)
{
    std::string out;
    for (size_t i = 0; i < numbers.size();) {
        size_t j = i;
        // Moves j to the last number of the run that starts at i; the bound is tested first so
        // that the lookahead stays inside the vector.
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1)
            ++j;
        out += (out.empty() ? "" : ", ") + std::to_string(numbers[i]);
        if (j > i)
            out += "-" + std::to_string(numbers[j]);
        i = j + 1;
    }
    return out;
}

// Blocks follow the order of s.sections. The eeprom and ports optionals are dereferenced without a
// test, so a listed section must have been filled, as take_snapshot does for the same list.
std::string show_text(const Snapshot &s, const Style &style)
{
    std::string out;
    {
        out += s.identity.platform + "\n";
        out += "Library: " + s.identity.library + " (interface version " +
               std::to_string(s.identity.interface_version) + ")\n";
        if (s.cpld_status)
            out += "CPLD versions: " +
                   (*s.cpld_status < 0 ? error_value(style, *s.cpld_status) : s.cpld_versions) +
                   "\n";
        out += "\n";
    }
    for (Section section : s.sections) {
        std::vector<Line> lines;
        switch (section) {
        case Section::eeprom:
            out += eeprom_block(style, *s.eeprom);
            break;
        // The CPLD versions are already in the heading above, so this section adds no block of its
        // own.
        case Section::cpld:
            break;
        case Section::thermal:
            for (const ThermalView &t : s.thermal)
                lines.push_back({description(t.id, t.record.hdr), thermal_value(style, t)});
            out += block("Thermal sensors", lines);
            break;
        case Section::fan:
            for (const FanView &f : s.fans)
                lines.push_back({description(f.id, f.record.hdr), fan_value(style, f)});
            out += block("Fans", lines);
            break;
        case Section::psu:
            for (const PsuView &p : s.psus)
                lines.push_back({description(p.id, p.record.hdr), psu_value(style, p)});
            out += block("Power supplies", lines);
            break;
        case Section::led:
            for (const LedView &l : s.leds)
                lines.push_back(
                    {description(l.id, l.record.hdr), led_value(style, l, l.fans_shown)});
            out += block("LEDs", lines);
            break;
        case Section::ports:
            out += ports_block(style, *s.ports);
            break;
        }
    }
    // Blocks end in a blank line; this leaves a single newline at the end of the whole text.
    while (out.size() >= 2 && out.substr(out.size() - 2) == "\n\n")
        out.pop_back();
    return out;
}

} // namespace vexa::tool
