// port N eeprom|dom|control [NAME [VALUE]]: one optical port through the
// library's port interface.
#include "commands.hpp"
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

int read_page(const Platform &p, const char *symbol, int port, std::vector<uint8_t> &page)
{
    page.assign(VEXA_SFPI_PAGE_SIZE, 0);
    return p.need<int (*)(int, uint8_t *)>(symbol)(port, page.data());
}

// A page that could not be read: the document says so (with --json) and
// the failure goes to standard error.
int page_failed(const Context &c, json &doc, const char *decoded, const std::string &what,
                int status)
{
    doc["bytes"] = nullptr;
    doc[decoded] = nullptr;
    if (c.format == Format::json)
        emit(json_text(doc));
    report_error("port " + std::to_string(doc["port"].get<int>()) + ": " + what +
                 " failed: " + status_text(status));
    return cli::exit_failure;
}

int eeprom(const Context &c, int port)
{
    std::vector<uint8_t> page;
    const int status = read_page(c.platform, "vexa_sfpi_eeprom_read", port, page);
    json doc = document("port eeprom");
    doc["port"] = port;
    doc["status"] = status_name(status);
    if (status < 0)
        return page_failed(c, doc, "identity", "reading the module EEPROM", status);
    const ModuleIdentity id = decode_identity(page);
    doc["bytes"] = hex_bytes(page);
    doc["identity"] = identity_json(id);
    if (c.format == Format::json) {
        emit(json_text(doc));
        return cli::exit_ok;
    }
    std::string out =
        "Port " + std::to_string(port) + " module EEPROM (device 0x50)\n" + hexdump(page) + "\n";
    char ident[64];
    std::snprintf(ident, sizeof ident, "0x%02x (%s)", id.identifier, id.type.c_str());
    out += "  Identifier:   " + std::string(ident) + "\n";
    if (!id.standard.empty()) {
        out += "  Standard:     " + id.standard + "\n";
        out += "  Vendor:       " + printable(id.vendor) + " (OUI " + id.vendor_oui + ")\n";
        out += "  Part number:  " + printable(id.part_number) + "\n";
        out += "  Revision:     " + printable(id.revision) + "\n";
        out += "  Serial:       " + printable(id.serial) + "\n";
        out += "  Date code:    " + printable(id.date_code) + "\n";
        out += std::string("  Check codes:  base ") + (id.base_checksum_ok ? "ok" : "BAD") +
               ", extended " + (id.extended_checksum_ok ? "ok" : "BAD") + "\n";
    }
    emit(out);
    return cli::exit_ok;
}

int dom(const Context &c, int port)
{
    if (!c.platform.has_dom()) {
        report_error("port " + std::to_string(port) + ": the library of " + c.platform.name() +
                     " has no diagnostics-page read (vexa_sfpi_dom_read)");
        return cli::exit_failure;
    }
    std::vector<uint8_t> a2, a0;
    const int status = read_page(c.platform, "vexa_sfpi_dom_read", port, a2);
    json doc = document("port dom");
    doc["port"] = port;
    doc["status"] = status_name(status);
    if (status < 0)
        return page_failed(c, doc, "diagnostics", "reading the diagnostics page", status);
    // Whether the values mean anything is said by the module's EEPROM.
    const int a0_status = read_page(c.platform, "vexa_sfpi_eeprom_read", port, a0);
    const Diagnostics d = decode_diagnostics(a0_status == ST_OK ? a0 : std::vector<uint8_t>{}, a2);
    doc["bytes"] = hex_bytes(a2);
    doc["diagnostics"] =
        json{{"implemented", d.implemented},     {"internally_calibrated", d.internally_calibrated},
             {"temperature_c", d.temperature_c}, {"vcc_v", d.vcc_v},
             {"tx_bias_ma", d.tx_bias_ma},       {"tx_power_mw", d.tx_power_mw},
             {"rx_power_mw", d.rx_power_mw}};
    if (c.format == Format::json) {
        emit(json_text(doc));
        return cli::exit_ok;
    }
    std::string out =
        "Port " + std::to_string(port) + " diagnostics page (device 0x51)\n" + hexdump(a2) + "\n";
    if (!d.implemented) {
        out += "  The module does not implement digital diagnostics.\n";
    } else {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "  Temperature:  %+.2f°C\n  Vcc:          %.4f V\n  TX bias:      %.3f mA\n"
                      "  TX power:     %.4f mW\n  RX power:     %.4f mW\n",
                      d.temperature_c, d.vcc_v, d.tx_bias_ma, d.tx_power_mw, d.rx_power_mw);
        out += buf;
        if (!d.internally_calibrated)
            out += "  (externally calibrated: the values above are uncalibrated)\n";
    }
    emit(out);
    return cli::exit_ok;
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
    if (what == "eeprom")
        return eeprom(c, port);
    if (what == "dom")
        return dom(c, port);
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
    .help = "an optical port: its module's EEPROM (hexdump and identity), diagnostics page, or "
            "control signals (all, one, or one set)",
    .options = port_options,
    .prepare = prepare_port,
};

} // namespace vexa::tool
