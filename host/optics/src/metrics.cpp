// The readings of a decoded module as samples for a metrics exporter.
#include "optics/render.hpp"

namespace vexa::optics
{

std::vector<Metric> metrics(const Module &m)
{
    std::vector<Metric> out;
    if (m.verdict != Verdict::decoded || !m.diagnostics.available)
        return out;
    // A reading in the metric's base unit: mA and mW are thousandths of A
    // and W, three more decimals.
    auto add = [&](const char *name, const char *help, int lane, const Reading &r, int shift) {
        const Decimal d{r.value.scaled, r.value.places + shift};
        out.push_back(Metric{name, help, lane, d.value(), d.text()});
    };
    const Diagnostics &d = m.diagnostics;
    if (d.temperature)
        add("vexa_port_module_temperature_celsius", "Optical module temperature", 0, *d.temperature,
            0);
    if (d.vcc)
        add("vexa_port_module_supply_voltage_volts", "Optical module supply voltage", 0, *d.vcc, 0);
    for (const LaneReadings &l : d.lanes) {
        if (l.tx_bias)
            add("vexa_port_module_tx_bias_amperes", "Optical module transmitter bias current",
                l.lane, *l.tx_bias, 3);
        if (l.tx_power)
            add("vexa_port_module_tx_power_watts", "Optical module transmitted optical power",
                l.lane, *l.tx_power, 3);
        if (l.rx_power)
            add("vexa_port_module_rx_power_watts", "Optical module received optical power", l.lane,
                *l.rx_power, 3);
    }
    return out;
}

} // namespace vexa::optics
