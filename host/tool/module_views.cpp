// The optical modules of "show ports": one line each, their entries in the
// JSON document, and their metrics.
#include "views.hpp"

#include "vexa/status.h"

namespace vexa::tool
{

using nlohmann::json;

namespace
{

// "Temperature above its high alarm, RX power lane 2 below its low warning".
std::string out_of_range_text(const Style &style, const optics::Module &m)
{
    // The lane number is named only when the diagnostics or the status list more than one lane;
    // with a single lane the item reads just "RX power below its low warning".
    const bool lanes = m.diagnostics.lanes.size() > 1 || m.status.lanes.size() > 1;
    std::string out;
    for (const optics::OutOfRange &o : m.out_of_range) {
        std::string item = optics::quantity_label(o.quantity);
        if (o.lane != 0 && lanes)
            item += " lane " + std::to_string(o.lane);
        item += std::string(o.high ? " above its high " : " below its low ") +
                (o.alarm ? "alarm" : "warning");
        // The state name only picks the colour: "failed" paints an alarm red and "absent" a
        // warning yellow, and neither word is printed.
        out += (out.empty() ? "" : ", ") + paint(style, o.alarm ? "failed" : "absent", item);
    }
    return out;
}

} // namespace

std::string module_line(const Style &style, const PortView &port)
{
    if (port.eeprom_status < 0 || !port.module)
        return paint_state(style, "error") + " (" + status_text(port.eeprom_status) + ")";
    const optics::Module &m = *port.module;
    if (m.verdict != optics::Verdict::decoded)
        return optics::summary_text(m);
    const optics::Identity &id = m.identity;
    // Escaping comes before padding, so the width counts the text as shown. A field over 16 bytes
    // is not cut and shifts the columns after it.
    std::string line = pad(optics::printable(id.identifier.name), 16) + " " +
                       pad(optics::printable(id.vendor), 16) + " " +
                       pad(optics::printable(id.part_number), 16);
    if (id.extended_fields)
        line += " S/N " + optics::printable(id.serial);
    if (!m.out_of_range.empty())
        line += "  out of range: " + out_of_range_text(style, m);
    return line;
}

json module_json(const PortView &port)
{
    // A status of 0 is also what a page that was never tried leaves behind, so 0 alone does not
    // show success. The status is given only when the page was read or the read failed (negative);
    // otherwise the entry stays null.
    json diagnostics_status = nullptr;
    if (port.memory && (port.memory->diagnostics || port.memory->diagnostics_status < 0))
        diagnostics_status = status_name(port.memory->diagnostics_status);
    return json{{"port", port.port},
                {"eeprom_status", status_name(port.eeprom_status)},
                {"diagnostics_status", diagnostics_status},
                {"summary", port.module ? json(optics::summary_text(*port.module)) : json(nullptr)},
                {"module", port.module ? optics::to_json(*port.module) : json(nullptr)}};
}

void module_metrics(const PortsView &ports, Metrics &metrics)
{
    // A family is the same set of labels on every sample: port, and lane
    // for the per-lane ones.
    for (const PortView &port : ports.ports) {
        if (!port.present || !port.module)
            continue;
        for (const optics::Metric &sample : optics::metrics(*port.module)) {
            // Metrics throws std::logic_error when a name comes back with other label names or in
            // another order, so port goes first and lane follows only when it is not 0.
            Metrics::Labels labels{{"port", std::to_string(port.port)}};
            if (sample.lane != 0)
                labels.push_back({"lane", std::to_string(sample.lane)});
            metrics.gauge(sample.name, sample.help, labels, sample.value);
        }
    }
}

} // namespace vexa::tool
