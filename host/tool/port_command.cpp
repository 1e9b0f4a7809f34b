// port N eeprom|dom|control [NAME [VALUE]]: one optical port through the
// library's port interface.
#include "commands.hpp"
#include "hardware_lock.hpp"
#include "module_reader.hpp"
#include "views.hpp"

#include "library_lookup.hpp"

#include "vexa/status.h"

#include <cstdio>

namespace vexa::tool
{

using nlohmann::json;

namespace
{

constexpr std::string_view subjects[] = {"eeprom", "dom", "control"};

constexpr Option port_options[] = {
    {.name = "port", .help = "port number, from 0", .type_name = "N", .required = true},
    {.name = "what", .help = "what to show or drive", .required = true, .choices = subjects},
    {.name = "control",
     .help = "control name and value (for control)",
     .kind = Option::Kind::list,
     .type_name = "[NAME [VALUE]]",
     .min_values = 0,
     .max_values = 2},
};

// Ties a command-line spelling to the library's enumerator and to the bound that parse_number
// applies when a number is given. The on/off controls stop at 1, while tx-disable-lane accepts
// values up to 0xFFFF, which is 65535.
struct ControlRow {
    const char *name;
    port_control control;
    long max; // largest value set takes
};

// The controls of vexa/sfpi.h, by the names the command line uses.
constexpr ControlRow controls[] = {
    {"reset-pulse", PORT_CONTROL_RESET_PULSE, 1},
    {"reset", PORT_CONTROL_RESET, 1},
    {"rx-los", PORT_CONTROL_RX_LOS, 1},
    {"tx-fault", PORT_CONTROL_TX_FAULT, 1},
    {"tx-disable", PORT_CONTROL_TX_DISABLE, 1},
    {"tx-disable-lane", PORT_CONTROL_TX_DISABLE_LANE, 0xFFFF},
    {"lp-mode", PORT_CONTROL_LP_MODE, 1},
};
constexpr size_t control_count = std::size(controls);

const ControlRow &control_of(const std::string &name)
{
    std::string known;
    for (const ControlRow &row : controls) {
        if (name == row.name)
            return row;
        known += (known.empty() ? "" : ", ") + std::string(row.name);
    }
    throw cli::UsageError("no port control '" + name + "' (known: " + known + ")");
}

// The memory as the documents give it: device 0x50, an SFP's A2h page and
// the upper pages, each with why it was not read where it was not.
json memory_json(const ModuleMemory &m)
{
    json pages = json::array();
    for (const PageRead &p : m.pages)
        pages.push_back(json{{"page", p.page},
                             {"bytes", p.upper ? json(hex_bytes(*p.upper)) : json(nullptr)},
                             {"why_not", p.upper ? json(nullptr) : json(p.why_not)}});
    json diagnostics = nullptr;
    if (m.has_diagnostics_page)
        diagnostics =
            json{{"bytes", m.diagnostics ? json(hex_bytes(*m.diagnostics)) : json(nullptr)},
                 {"status", m.diagnostics || m.diagnostics_status < 0
                                ? json(status_name(m.diagnostics_status))
                                : json(nullptr)},
                 {"why_not", m.diagnostics ? json(nullptr) : json(m.diagnostics_why_not)}};
    return json{{"eeprom", hex_bytes(m.lower)},
                {"diagnostics", diagnostics},
                {"pages", pages},
                {"notes", m.notes}};
}

// What a control of a cage can do on a model: its signals as the board
// wires them (an SFP+ cage has the TX_DISABLE, RX_LOS and TX_FAULT pins; a
// QSFP cage ResetL and LPMode, and its module's transmitter-disable byte 86
// of SFF-8636, one bit for each of its four lanes).
enum Access : uint8_t { none = 0, read = 1, write = 2, read_write = read | write };

struct CageControls {
    const char *model;
    host::CageKind kind;
    // In the order of controls[]: reset-pulse, reset, rx-los, tx-fault,
    // tx-disable, tx-disable-lane, lp-mode.
    Access access[control_count];
    int lanes; // of tx-disable-lane
};

// clang-format off
constexpr CageControls cage_controls[] = {
    // model kind                   reset-pulse reset       rx-los tx-fault tx-disable  lane   lp-mode     lanes
    {"a", host::CageKind::sfp,   {none,       none,       read,  read,    read_write, none,  none},       0},
    {"a", host::CageKind::qsfp,  {write,      read_write, none,  none,    read_write, write, read_write}, 4},
    {"b", host::CageKind::qsfp,  {write,      read_write, none,  none,    none,       none,  read_write}, 0},
};
// clang-format on

const char *cage_name(host::CageKind kind)
{
    return kind == host::CageKind::sfp ? "SFP+" : "QSFP";
}

// The controls of the port's cage on this platform; null for a platform
// the tool has no table of, whose library alone says what its ports do.
const CageControls *cage_of(const Platform &p, int port)
{
    const host::ModelRow *model = host::model_of_platform(p.name());
    if (model == nullptr)
        return nullptr;
    for (const host::PortBank &range : model->units.banks)
        if (port >= range.first && port < range.first + range.count)
            for (const CageControls &cage : cage_controls)
                if (std::string_view(cage.model) == model->name && cage.kind == range.kind)
                    return &cage;
    return nullptr;
}

Access access_of(const CageControls &cage, const ControlRow &row)
{
    return cage.access[static_cast<size_t>(&row - controls)];
}

// The names of the controls of the cage that can do `what`.
std::string controls_with(const CageControls &cage, Access what)
{
    std::string names;
    for (const ControlRow &row : controls)
        if (access_of(cage, row) & what)
            names += (names.empty() ? "" : ", ") + std::string(row.name);
    return names.empty() ? "none" : names;
}

// Refuses, before the library is asked, what the port's cage cannot do: a
// control it does not have, reading a control that can only be set and
// setting one that can only be read.
void check_control(const Platform &p, int port, const ControlRow &row, Access what)
{
    const CageControls *cage = cage_of(p, port);
    if (cage == nullptr)
        return;
    const std::string where = "port " + std::to_string(port) + " (" + cage_name(cage->kind) + ")";
    const Access access = access_of(*cage, row);
    if (access == none)
        throw cli::UsageError(where + " has no " + row.name +
                              " control; its controls: " + controls_with(*cage, read_write));
    if (what == read && !(access & read))
        throw cli::UsageError(
            where + ": " + row.name +
            " can only be set; the controls it reads: " + controls_with(*cage, read));
    if (what == write && !(access & write))
        throw cli::UsageError(
            where + ": " + row.name +
            " can only be read; the controls it sets: " + controls_with(*cage, write));
}

// The value to set: 0 or 1 ("off", "on"); a reset pulse only 1; a lane
// request (bits 8 to 15 the lane from 1, 0 for all; bits 0 to 7 non-zero to
// disable) only of a lane the cage has.
long control_value(const Platform &p, int port, const ControlRow &row, const std::string &text)
{
    long value = 0;
    if (text == "on" || text == "off")
        value = text == "on";
    else
        value = parse_number(text, 0, row.max, std::string(row.name) + " value");
    if (row.control == PORT_CONTROL_RESET_PULSE && value != 1)
        throw cli::UsageError("reset-pulse value '" + text +
                              "': only 1, a pulse (the module into reset and out again)");
    const CageControls *cage = cage_of(p, port);
    if (row.control == PORT_CONTROL_TX_DISABLE_LANE && cage != nullptr &&
        (value >> 8) > cage->lanes)
        throw cli::UsageError("tx-disable-lane value '" + text + "': lane " +
                              std::to_string(value >> 8) + ", but port " + std::to_string(port) +
                              " (" + cage_name(cage->kind) + ") has lanes 1 to " +
                              std::to_string(cage->lanes) + " (0 for all of them)");
    return value;
}

// The hexdumps of the upper pages, or why one is not there.
std::string pages_text(const ModuleMemory &m)
{
    std::string out;
    for (const PageRead &p : m.pages) {
        std::string title = page_name(p.page);
        title[0] = 'P';
        if (p.upper)
            out +=
                title + " (device 0x50, bytes 128-255)\n" + optics::hexdump(*p.upper, 0x80) + "\n";
        else
            out += title + ": not read (" + p.why_not + ")\n\n";
    }
    return out;
}

// port N eeprom: every byte read and the identity; port N dom: the bytes the
// readings come from (an SFP's A2h page, a QSFP module's lower memory) and
// the diagnostics, thresholds, flags and status bits.
int module_request(const Context &c, int port, bool dom)
{
    const ModuleMemory m = read_module(c.platform, port, true);
    const std::string name = "port " + std::to_string(port);
    json doc = document(dom ? "port dom" : "port eeprom");
    doc["port"] = port;
    doc["status"] = status_name(m.status);
    if (m.status < 0) {
        doc["memory"] = nullptr;
        doc["module"] = nullptr;
        if (c.format == Format::json)
            emit(json_text(doc));
        report_error(m.status == ST_MISSING
                         ? name + ": no module"
                         : name + ": reading the module EEPROM failed: " + status_text(m.status));
        return cli::exit_failure;
    }
    const optics::Module module = m.decode();
    doc["memory"] = memory_json(m);
    doc["module"] = optics::to_json(module);
    if (c.format == Format::json) {
        emit(json_text(doc));
    } else {
        const std::string head = "Port " + std::to_string(port);
        const bool decoded = module.verdict == optics::Verdict::decoded;
        std::string out;
        if (!dom || !decoded) {
            out = head + " module EEPROM (device 0x50)\n" + optics::hexdump(m.lower) + "\n" +
                  pages_text(m) + optics::identity_text(module);
        } else if (m.has_diagnostics_page ||
                   module.identity.standard == optics::Standard::sff8472) {
            if (m.diagnostics)
                out = head + " diagnostics page (device 0x51)\n" + optics::hexdump(*m.diagnostics) +
                      "\n";
            else if (m.has_diagnostics_page)
                out = head + " diagnostics page (device 0x51): not read (" + m.diagnostics_why_not +
                      ")\n\n";
            else if (const auto &type = module.identity.diagnostic_type;
                     type && !(type->value & 0x40))
                out = head + ": the module has no diagnostics page (device 0x51)\n\n";
            else
                out = head + " diagnostics page (device 0x51): not read\n\n";
            out += optics::diagnostics_text(module);
        } else {
            out = head + " module monitors (device 0x50, lower memory)\n" +
                  optics::hexdump(std::span<const uint8_t>(m.lower).first(128)) + "\n" +
                  pages_text(m) + optics::diagnostics_text(module);
        }
        emit(out);
    }
    for (const ModuleMemory::Failure &failure : m.failures)
        report_error(name + ": " + failure.text());
    return m.failures.empty() ? cli::exit_ok : cli::exit_failure;
}

int control(const Context &c, int port, const std::vector<std::string> &args)
{
    const Platform &p = c.platform;
    auto supported = p.need<int (*)(int, port_control, int *)>("vexa_sfpi_control_supported");
    auto get = p.need<int (*)(int, port_control, int *)>("vexa_sfpi_control_get");
    auto set = p.need<int (*)(int, port_control, int)>("vexa_sfpi_control_set");
    json doc = document("port control");
    doc["port"] = port;
    if (args.size() == 2) {
        const ControlRow &row = control_of(args[0]);
        check_control(p, port, row, write);
        const long value = control_value(p, port, row, args[1]);
        int status = 0;
        {
            const HardwareLock lock(p);
            status = set(port, row.control, static_cast<int>(value));
        }
        doc["controls"] = json::array(
            {json{{"name", row.name}, {"set", value}, {"status", status_name(status)}}});
        if (c.format == Format::json)
            emit(json_text(doc));
        if (status < 0) {
            report_error("port " + std::to_string(port) + ": setting " + row.name + " to " +
                         std::to_string(value) + " failed: " + status_text(status));
            return cli::exit_failure;
        }
        if (c.format == Format::text)
            emit("port " + std::to_string(port) + ": " + row.name + " set to " +
                 std::to_string(value) + "\n");
        return cli::exit_ok;
    }
    std::vector<const ControlRow *> rows;
    if (args.empty())
        for (const ControlRow &row : controls)
            rows.push_back(&row);
    else {
        rows.push_back(&control_of(args[0]));
        check_control(p, port, *rows[0], read);
    }
    struct Reading {
        int has = 0, status = 0, value = 0;
    };
    std::vector<Reading> readings(rows.size());
    {
        // The controls of one moment.
        const HardwareLock lock(p);
        for (size_t i = 0; i < rows.size(); ++i) {
            supported(port, rows[i]->control, &readings[i].has);
            readings[i].status = get(port, rows[i]->control, &readings[i].value);
        }
    }
    json list = json::array();
    std::string out = "Port " + std::to_string(port) + " controls\n";
    int failures = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ControlRow *row = rows[i];
        const auto [has, status, value] = readings[i];
        // A control that cannot be read (reset-pulse, tx-disable-lane) is
        // reported as such; a failure of one that the port has counts.
        const bool counts = status < 0 && status != ST_UNSUPPORTED;
        failures += counts;
        list.push_back(json{{"name", row->name},
                            {"supported", has != 0},
                            {"status", status_name(status)},
                            {"value", status < 0 ? json(nullptr) : json(value)}});
        std::string shown = status >= 0 ? std::to_string(value) : status_text(status);
        if (!has)
            shown = "not on this port";
        else if (status == ST_UNSUPPORTED)
            shown = "set only";
        out += "  " + pad(std::string(row->name) + ":", 18) + shown + "\n";
        if (counts)
            report_error("port " + std::to_string(port) + ": reading " + row->name +
                         " failed: " + status_text(status));
    }
    doc["controls"] = list;
    emit(c.format == Format::json ? json_text(doc) : out);
    // Asking for one control that the library cannot read is a failure too.
    if (rows.size() == 1 && list[0]["status"] != "ST_OK") {
        if (failures == 0)
            report_error("port " + std::to_string(port) + ": reading " + rows[0]->name +
                         " failed: " + status_text(readings[0].status));
        return cli::exit_failure;
    }
    return failures ? cli::exit_failure : cli::exit_ok;
}

int port_request(const Context &c, const std::string &port_text, const std::string &what,
                 const std::vector<std::string> &arguments)
{
    const int count = c.platform.port_count();
    if (count == 0)
        throw cli::UsageError("this platform's library reports no optical ports");
    int port = 0;
    try {
        port = static_cast<int>(parse_number(port_text, 0, count - 1, "port"));
    } catch (const cli::UsageError &) {
        throw cli::UsageError("port '" + port_text + "': this platform has ports 0 to " +
                              std::to_string(count - 1));
    }
    if (what == "eeprom" || what == "dom")
        return module_request(c, port, what == "dom");
    return control(c, port, arguments);
}

Runner prepare_port(const Arguments &a)
{
    const std::string &what = a.value("what");
    const std::vector<std::string> &arguments = a.values("control");
    if (what != "control" && !arguments.empty())
        throw cli::UsageError("port " + what + " takes no further arguments");
    return [port_text = a.value("port"), what, arguments](const Context &c) {
        return port_request(c, port_text, what, arguments);
    };
}

} // namespace

extern const Command port_command{
    .path = "port",
    .help = "an optical port: its module's memory with its identity (eeprom), its diagnostics, "
            "thresholds and alarms (dom), or its control signals (all, one, or one set)",
    .options = port_options,
    .prepare = prepare_port,
};

} // namespace vexa::tool
