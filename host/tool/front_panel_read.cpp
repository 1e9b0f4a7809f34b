// What the picture shows, read from the platform in one operation under the
// hardware lock.
#include "front_panel.hpp"
#include "hardware_lock.hpp"

#include "optics/module.hpp"

#include "vexa/sfpi.h"
#include "vexa/status.h"

namespace vexa::tool
{

namespace
{

using ControlFn = int (*)(int, port_control, int *);

// A port control as the library reads it: nullopt where the port does not
// have it or the library only sets it; a failure is named in `failures`.
std::optional<bool> control_value(ControlFn supported, ControlFn get, CageReading &cage,
                                  port_control control, const char *name)
{
    int has = 0;
    if (supported == nullptr || get == nullptr || supported(cage.port, control, &has) < 0 ||
        has == 0)
        return std::nullopt;
    int value = 0;
    const int status = get(cage.port, control, &value);
    if (status == ST_UNSUPPORTED)
        return std::nullopt;
    if (status < 0) {
        cage.failures.push_back("port " + std::to_string(cage.port) + ": reading " + name +
                                " failed: " + status_text(status));
        return std::nullopt;
    }
    return value != 0;
}

std::string power_text(const optics::Reading &r)
{
    if (r.no_light)
        return "no light";
    std::string text = r.value.text() + " mW";
    if (r.dbm)
        text += " (" + r.dbm->text() + " dBm)";
    return text;
}

// The module's identity and readings, as the snapshot decoded them from its
// memory (and an SFP module's diagnostics page).
ModuleFacts module_facts(const optics::Module &m)
{
    ModuleFacts facts;
    facts.type = m.identity.identifier.name;
    if (m.verdict != optics::Verdict::decoded) {
        facts.statement = m.statement;
        return facts;
    }
    facts.vendor = m.identity.vendor;
    facts.part_number = m.identity.part_number;
    facts.serial = m.identity.serial;
    const optics::Diagnostics &d = m.diagnostics;
    if (d.temperature)
        facts.temperature = d.temperature->value.text() + " °C";
    for (const optics::LaneReadings &lane : d.lanes) {
        if (lane.tx_power)
            facts.tx_power.push_back(power_text(*lane.tx_power));
        if (lane.rx_power)
            facts.rx_power.push_back(power_text(*lane.rx_power));
    }
    return facts;
}

CageState state_of(const PortsView &ports, const CageReading &c, bool present)
{
    if (ports.presence_status < 0)
        return CageState::unknown;
    if (!present)
        return CageState::empty;
    if (c.reset.value_or(false))
        return CageState::reset;
    if (c.low_power.value_or(false))
        return CageState::low_power;
    if (c.tx_disabled.value_or(false))
        return CageState::tx_disabled;
    if (c.rx_los.value_or(false))
        return CageState::rx_loss;
    return CageState::present;
}

// The kind of a port's cage by the board's banks; a port of no bank (a
// library the host does not know) counts as SFP.
host::CageKind kind_of(const host::ModelRow *model, int port)
{
    if (model != nullptr)
        for (const host::PortBank &b : model->units.banks)
            if (port >= b.first && port < b.first + b.count)
                return b.kind;
    return host::CageKind::sfp;
}

} // namespace

const char *cage_state_name(CageState state)
{
    switch (state) {
    case CageState::unknown:
        return "unknown";
    case CageState::empty:
        return "empty";
    case CageState::present:
        return "present";
    case CageState::rx_loss:
        return "rx-loss";
    case CageState::tx_disabled:
        return "tx-disabled";
    case CageState::reset:
        return "reset";
    case CageState::low_power:
        return "low-power";
    }
    return "unknown";
}

PanelReading read_panel(const Platform &p)
{
    const HardwareLock lock(p);
    PanelReading r;
    r.snapshot = take_snapshot(
        p, {Section::eeprom, Section::fan, Section::psu, Section::led, Section::ports});
    r.time = std::time(nullptr);
    r.model = host::model_of_platform(p.name());
    r.failures = r.snapshot.failed_reads();

    const auto supported = p.maybe<ControlFn>("vexa_sfpi_control_supported");
    const auto get = p.maybe<ControlFn>("vexa_sfpi_control_get");
    // The faceplate numbers the cages as the presence bitmap does: where the
    // library maps port numbers, bitmap bit map(port) is the port's cage.
    const auto map = p.maybe<int (*)(int, int *)>("vexa_sfpi_port_map");
    for (const PortView &port : r.snapshot.ports->ports) {
        CageReading c;
        c.port = port.port;
        int bit = port.port;
        if (map != nullptr && map(port.port, &bit) < 0)
            bit = port.port;
        c.label = bit + 1;
        c.kind = kind_of(r.model, port.port);
        c.rx_los = port.present ? port.rx_los : std::nullopt;
        if (port.present) {
            c.reset = control_value(supported, get, c, PORT_CONTROL_RESET, "reset");
            c.low_power = control_value(supported, get, c, PORT_CONTROL_LP_MODE, "lp-mode");
            // A module held in reset does not answer: what it would say of its
            // transmitter (model A's QSFP modules, byte 86) is not asked.
            if (!c.reset.value_or(false))
                c.tx_disabled =
                    control_value(supported, get, c, PORT_CONTROL_TX_DISABLE, "tx-disable");
            if (port.module)
                c.module = module_facts(*port.module);
        }
        c.state = state_of(*r.snapshot.ports, c, port.present);
        r.failures.insert(r.failures.end(), c.failures.begin(), c.failures.end());
        r.cages.push_back(std::move(c));
    }
    return r;
}

} // namespace vexa::tool
