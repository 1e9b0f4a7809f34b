// "show" as metrics for node_exporter's textfile collector.
#include "views.hpp"

#include "vexa/status.h"

#include <cstring>

namespace vexa::tool
{

namespace
{

Metrics::Labels object_labels(const char *key, oid id, const oid_header &hdr)
{
    return {{key, std::to_string(OID_NUMBER_GET(id))},
            {"description",
             std::string(hdr.description, strnlen(hdr.description, sizeof hdr.description))}};
}

void unit_metrics(Metrics &m, const std::string &kind, const Metrics::Labels &labels, int status,
                  uint32_t record_status)
{
    m.gauge("vexa_" + kind + "_read_ok",
            "1 when the platform library read the object, 0 when it reported a failure", labels,
            status >= 0);
    if (status < 0)
        return;
    m.gauge("vexa_" + kind + "_present", "1 when the object is present", labels,
            (record_status & STATUS_PRESENT) != 0);
    m.gauge("vexa_" + kind + "_failed", "1 when the object is present but not working", labels,
            (record_status & STATUS_FAILED) != 0);
}

} // namespace

void show_metrics(const Snapshot &s, Metrics &m)
{
    Metrics::Labels platform{{"platform", s.identity.platform}};
    if (s.cpld_status && *s.cpld_status >= 0)
        platform.push_back({"cpld_versions", s.cpld_versions});
    m.gauge("vexa_platform_info", "The platform whose driver library answered", platform, 1);
    for (const ThermalView &t : s.thermal) {
        const auto labels = object_labels("sensor", t.id, t.record.hdr);
        unit_metrics(m, "thermal", labels, t.status, t.record.status);
        if (unit_state(t.status, t.record.status) != "ok")
            continue;
        m.gauge("vexa_thermal_temperature_celsius", "Temperature of a thermal sensor", labels,
                t.record.temperature / 1000.0);
        if (t.record.caps & THERMAL_CAPS_ALL) {
            const int thresholds[] = {t.record.threshold_1, t.record.threshold_2,
                                      t.record.threshold_3};
            for (int i = 0; i < 3; ++i) {
                auto with = labels;
                with.push_back({"threshold", std::to_string(i + 1)});
                m.gauge("vexa_thermal_threshold_celsius",
                        "Thresholds of a thermal sensor, lowest (1) to highest (3)", with,
                        thresholds[i] / 1000.0);
            }
        }
    }
    for (const FanView &f : s.fans) {
        const auto labels = object_labels("fan", f.id, f.record.hdr);
        unit_metrics(m, "fan", labels, f.status, f.record.status);
        if (f.status >= 0 && (f.record.status & STATUS_PRESENT))
            m.gauge("vexa_fan_speed_rpm", "Speed of a fan", labels, f.record.rpm);
        if (f.status >= 0 && (f.record.caps & FAN_CAPS_PERCENTAGE))
            m.gauge("vexa_fan_speed_percent", "Speed of a fan in percent of its maximum", labels,
                    f.record.percentage);
        if (f.target_rpm)
            m.gauge("vexa_fan_target_rpm", "Target speed of a fan", labels, *f.target_rpm);
    }
    for (const PsuView &p : s.psus)
        unit_metrics(m, "psu", object_labels("psu", p.id, p.record.hdr), p.status, p.record.status);
    for (const LedView &l : s.leds) {
        auto labels = object_labels("led", l.id, l.record.hdr);
        if (l.status < 0) {
            m.gauge("vexa_led_read_ok", "1 when the platform library read the LED", labels, 0);
            continue;
        }
        m.gauge("vexa_led_read_ok", "1 when the platform library read the LED", labels, 1);
        labels.push_back({"mode", led_mode_name(l.record.mode)});
        m.gauge("vexa_led_mode", "Mode of an LED (the value of the LED mode, by name in 'mode')",
                labels, l.record.mode);
    }
    if (s.ports && s.ports->presence_status >= 0)
        for (const PortView &port : s.ports->ports) {
            const Metrics::Labels labels{{"port", std::to_string(port.port)}};
            m.gauge("vexa_port_present", "1 when the port holds a module", labels, port.present);
            if (port.rx_los)
                m.gauge("vexa_port_rx_los", "1 when the port's receiver has lost signal", labels,
                        *port.rx_los);
        }
    if (s.ports)
        module_metrics(*s.ports, m);
    m.gauge("vexa_platform_read_failures",
            "Calls of the platform library that reported a failure while reading", {},
            s.failures());
}

} // namespace vexa::tool
