// port N eeprom|dom|control [NAME [VALUE]]: one optical port through the
// library's port interface.
#include "commands.hpp"
#include "module_reader.hpp"
#include "views.hpp"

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
        long value = 0;
        if (args[1] == "on" || args[1] == "off")
            value = args[1] == "on";
        else
            value = parse_number(args[1], 0, row.max, std::string(row.name) + " value");
        const int status = set(port, row.control, static_cast<int>(value));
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
    else
        rows.push_back(&control_of(args[0]));
    json list = json::array();
    std::string out = "Port " + std::to_string(port) + " controls\n";
    int failures = 0;
    for (const ControlRow *row : rows) {
        int has = 0;
        supported(port, row->control, &has);
        int value = 0;
        const int status = get(port, row->control, &value);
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
    // Asking for one control that cannot be read is a failure too.
    if (rows.size() == 1 && list[0]["status"] != "ST_OK")
        return cli::exit_failure;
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
