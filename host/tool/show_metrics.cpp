// "show" as metrics for node_exporter's textfile collector. Every family has
// one set of labels, and no label takes its value from a reading: a unit's
// samples carry its number alone ({sensor="4"}), and its name is the label
// of an info family of its own (vexa_thermal_info{sensor="4",
// description="Switch (External)"} 1), as node_exporter's hwmon collector
// names its sensors. States and enumerations are numbers, documented in the
// HELP text and in vexa-platform(1). The management service writes these
// families too (manage_views.cpp adds its own), so one writer owns each:
// the service's file, or a show --metrics file, not both in one directory.
#include "thresholds.hpp"
#include "views.hpp"

#include "vexa/status.h"

#include <cstring>

namespace vexa::tool
{

namespace
{

Metrics::Labels number_label(const char *key, oid id)
{
    return {{key, std::to_string(OID_NUMBER_GET(id))}};
}

// The unit's name, when the library gave one.
void info_metric(Metrics &m, const std::string &kind, const std::string &noun, const char *key,
                 oid id, int status, const oid_header &hdr)
{
    const std::string description = description_of(hdr);
    if (status < 0 || description.empty())
        return;
    m.gauge("vexa_" + kind + "_info", "The name of a " + noun + ", by its number",
            {{key, std::to_string(OID_NUMBER_GET(id))}, {"description", description}}, 1);
}

// The kind is spliced into the metric names: "psu" gives vexa_psu_read_ok, vexa_psu_present and
// vexa_psu_failed. A negative status gives the first alone, with value 0.
void unit_metrics(Metrics &m, const std::string &kind, const Metrics::Labels &labels, int status,
                  uint32_t record_status)
{
    m.gauge("vexa_" + kind + "_read_ok",
            "1 when the platform library read the object, 0 when it reported a failure", labels,
            status >= 0);
    // Leaving the other two samples out, instead of writing 0, keeps a failed read apart from an
    // absent unit.
    if (status < 0)
        return;
    m.gauge("vexa_" + kind + "_present", "1 when the object is present", labels,
            (record_status & STATUS_PRESENT) != 0);
    m.gauge("vexa_" + kind + "_failed", "1 when the object is present but not working", labels,
            (record_status & STATUS_FAILED) != 0);
}

void thermal_metrics(const ThermalView &t, Metrics &m)
{
    const auto labels = number_label("sensor", t.id);
    info_metric(m, "thermal", "thermal sensor", "sensor", t.id, t.status, t.record.hdr);
    unit_metrics(m, "thermal", labels, t.status, t.record.status);
    if (const auto thresholds = thresholds_of(t))
        for (size_t i = 0; i < thresholds->size(); ++i) {
            const std::string name(threshold_names[i]);
            m.gauge("vexa_thermal_" + name + "_celsius",
                    "The " + name + " threshold of a thermal sensor", labels,
                    (*thresholds)[i] / 1000.0);
        }
    if (unit_state(t.status, t.record.status) != "ok")
        return;
    m.gauge("vexa_thermal_temperature_celsius", "Temperature of a thermal sensor", labels,
            t.record.temperature / 1000.0);
    if (thresholds_of(t))
        m.gauge("vexa_thermal_alarm",
                "The highest threshold the temperature is at or above: 0 none, 1 warning, "
                "2 critical, 3 shutdown",
                labels, static_cast<int>(alarm_of(t)));
}

void fan_metrics(const FanView &f, Metrics &m)
{
    const auto labels = number_label("fan", f.id);
    info_metric(m, "fan", "fan", "fan", f.id, f.status, f.record.hdr);
    unit_metrics(m, "fan", labels, f.status, f.record.status);
    if (f.status >= 0 && (f.record.status & STATUS_PRESENT))
        m.gauge("vexa_fan_speed_rpm", "Speed of a fan", labels, f.record.rpm);
    if (f.status >= 0 && (f.record.caps & FAN_CAPS_PERCENTAGE))
        m.gauge("vexa_fan_speed_percent", "Speed of a fan in percent of its maximum", labels,
                f.record.percentage);
    if (f.target_rpm)
        m.gauge("vexa_fan_target_rpm", "Target speed of a chassis fan's controller", labels,
                *f.target_rpm);
}

void led_metrics(const LedView &l, Metrics &m)
{
    const auto labels = number_label("led", l.id);
    info_metric(m, "led", "LED", "led", l.id, l.status, l.record.hdr);
    m.gauge("vexa_led_read_ok", "1 when the platform library read the LED", labels, l.status >= 0);
    if (l.status >= 0)
        m.gauge("vexa_led_mode",
                "Mode of an LED: 0 off, 14 yellow, 15 yellow blinking, 16 green, 17 green "
                "blinking, 18 blue, 19 blue blinking",
                labels, l.record.mode);
}

} // namespace

// The optical ports: presence, and the signals of the modules. A module's
// own readings go here as well, beside the port's samples.
void port_metrics(const PortsView &ports, Metrics &m)
{
    if (ports.presence_status < 0)
        return;
    for (const PortView &port : ports.ports) {
        const Metrics::Labels labels{{"port", std::to_string(port.port)}};
        m.gauge("vexa_port_present", "1 when the port holds a module", labels, port.present);
        // An empty cage has no signal to lose or transmitter to fail.
        if (!port.present)
            continue;
        if (port.rx_los)
            m.gauge("vexa_port_rx_los", "1 when the module's receiver has lost its signal", labels,
                    *port.rx_los);
        if (port.tx_fault)
            m.gauge("vexa_port_tx_fault", "1 when the module reports a transmitter fault", labels,
                    *port.tx_fault);
    }
}

void show_metrics(const Snapshot &s, Metrics &m)
{
    m.gauge("vexa_platform_info", "The platform whose driver library answered",
            {{"platform", s.identity.platform}}, 1);
    if (s.cpld_status && *s.cpld_status >= 0)
        m.gauge("vexa_cpld_versions_info", "The versions of the CPLDs, as the library reads them",
                {{"versions", s.cpld_versions}}, 1);
    for (const ThermalView &t : s.thermal)
        thermal_metrics(t, m);
    for (const FanView &f : s.fans)
        fan_metrics(f, m);
    for (const PsuView &p : s.psus) {
        info_metric(m, "psu", "power supply", "psu", p.id, p.status, p.record.hdr);
        unit_metrics(m, "psu", number_label("psu", p.id), p.status, p.record.status);
    }
    for (const LedView &l : s.leds)
        led_metrics(l, m);
    if (s.ports)
        port_metrics(*s.ports, m);
    if (s.ports)
        module_metrics(*s.ports, m);
    m.gauge("vexa_platform_read_failures",
            "Calls of the platform library that reported a failure while reading", {},
            s.failures());
}

} // namespace vexa::tool
