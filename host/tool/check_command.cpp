// check: the platform judged as a monitoring plugin judges what it watches
// (the monitoring-plugins conventions of Nagios, Icinga, Naemon): a summary
// line "OK - ...", "WARNING - ...", "CRITICAL - ..." or "UNKNOWN - ...", a
// line per problem, and the exit status 0, 1, 2 or 3, the one exception to
// the tool's usual statuses.
//
// The problems, by severity:
//   CRITICAL  a temperature at or above its critical (or shutdown)
//             threshold; a fan or power supply absent or failed
//   WARNING   a temperature at or above its warning threshold; a thermal
//             sensor failed; a module with RX loss or a TX fault; a read the
//             library reports failed
//   UNKNOWN   the platform cannot be read at all: no library to load, or no
//             thermal sensor, fan or power supply read as present
// The fan of a power supply that is absent or failed goes with its supply
// and is not a problem of its own; an absent thermal sensor is none (a
// switch without the ASIC's temperature file has no such reading).
#include "commands.hpp"
#include "thresholds.hpp"
#include "views.hpp"

#include <algorithm>

namespace vexa::tool
{

namespace
{

using nlohmann::json;

enum class Verdict { ok = 0, warning = 1, critical = 2, unknown = 3 };

const char *verdict_name(Verdict v)
{
    static const char *const names[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};
    return names[static_cast<int>(v)];
}

struct Problem {
    Verdict severity;
    int rank = 0;     // among problems of one severity, higher first: the threshold crossed
    std::string kind; // thermal, fan, psu, port, read
    std::optional<oid> id;
    std::optional<int> number;
    std::string description;
    std::string text;
};

std::string unit_name(const char *kind, oid id, const oid_header &hdr)
{
    const std::string d = printable(description_of(hdr));
    return std::string(kind) + " " + std::to_string(OID_NUMBER_GET(id)) +
           (d.empty() ? "" : " (" + d + ")");
}

struct Findings {
    std::vector<Problem> problems;
    int thermal = 0, fans = 0, psus = 0, modules = 0;
    int present = 0; // units read as present
};

// A problem of a unit: its kind as JSON names it, and as the text does.
void add(Findings &f, Verdict severity, const char *kind, const char *noun, oid id,
         const oid_header &hdr, const std::string &what)
{
    f.problems.push_back({severity, 0, kind, id, static_cast<int>(OID_NUMBER_GET(id)),
                          description_of(hdr), unit_name(noun, id, hdr) + " " + what});
}

Findings judge(const Snapshot &s)
{
    Findings f;
    for (const ThermalView &t : s.thermal) {
        ++f.thermal;
        const std::string state = unit_state(t.status, t.record.status);
        f.present += state == "ok" || state == "failed";
        if (state == "failed")
            add(f, Verdict::warning, "thermal", "thermal sensor", t.id, t.record.hdr, "has failed");
        const Alarm alarm = alarm_of(t);
        if (alarm == Alarm::none)
            continue;
        const size_t i = static_cast<size_t>(alarm) - 1;
        add(f, alarm == Alarm::warning ? Verdict::warning : Verdict::critical, "thermal",
            "thermal sensor", t.id, t.record.hdr,
            "at " + celsius(t.record.temperature) + ", at or above its " +
                std::string(threshold_names[i]) + " threshold " + celsius((*thresholds_of(t))[i]));
        f.problems.back().rank = static_cast<int>(alarm);
    }
    // The supplies that are not there or not working, whose fans go with them.
    std::vector<oid> psu_fans_covered;
    for (const PsuView &p : s.psus) {
        ++f.psus;
        const std::string state = unit_state(p.status, p.record.status);
        f.present += state == "ok" || state == "failed";
        if (state != "absent" && state != "failed")
            continue;
        add(f, Verdict::critical, "psu", "power supply", p.id, p.record.hdr,
            state == "absent" ? "is absent" : "has failed");
        for (oid child : p.record.hdr.children)
            psu_fans_covered.push_back(child);
    }
    for (const FanView &fan : s.fans) {
        ++f.fans;
        const std::string state = unit_state(fan.status, fan.record.status);
        f.present += state == "ok" || state == "failed";
        if ((state != "absent" && state != "failed") ||
            std::count(psu_fans_covered.begin(), psu_fans_covered.end(), fan.id) > 0)
            continue;
        add(f, Verdict::critical, "fan", "fan", fan.id, fan.record.hdr,
            state == "absent" ? "is absent" : "has failed");
    }
    if (s.ports)
        for (const PortView &port : s.ports->ports) {
            if (!port.present)
                continue;
            ++f.modules;
            const auto port_problem = [&](const std::string &what) {
                f.problems.push_back({Verdict::warning, 0, "port", std::nullopt, port.port, "",
                                      "port " + std::to_string(port.port) + ": " + what});
            };
            if (port.rx_los.value_or(false))
                port_problem("the module's receiver has lost its signal (RX loss)");
            if (port.tx_fault.value_or(false))
                port_problem("the module reports a transmitter fault (TX fault)");
        }
    for (const Snapshot::FailedRead &r : s.failed_read_list())
        f.problems.push_back({Verdict::warning, 0, "read", std::nullopt, std::nullopt, "",
                              r.what + " could not be read: " + status_text(r.status)});
    std::stable_sort(f.problems.begin(), f.problems.end(), [](const Problem &a, const Problem &b) {
        return a.severity != b.severity ? a.severity > b.severity : a.rank > b.rank;
    });
    return f;
}

std::string plural(int n, const std::string &one, const std::string &many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

json problem_json(const Problem &p)
{
    return json{{"severity", verdict_name(p.severity)},
                {"kind", p.kind},
                {"oid", p.id ? json(oid_text(*p.id)) : json(nullptr)},
                {"number", p.number ? json(*p.number) : json(nullptr)},
                {"description", p.id ? json(p.description) : json(nullptr)},
                {"text", p.text}};
}

int report_verdict(Format format, const json &platform, Verdict verdict, const std::string &summary,
                   const Findings &f)
{
    if (format == Format::json) {
        json doc = document("check");
        doc["platform"] = platform;
        doc["status"] = verdict_name(verdict);
        doc["exit_status"] = static_cast<int>(verdict);
        doc["summary"] = summary;
        json problems = json::array();
        for (const Problem &p : f.problems)
            problems.push_back(problem_json(p));
        doc["problems"] = problems;
        doc["checked"] = json{{"thermal_sensors", f.thermal},
                              {"fans", f.fans},
                              {"psus", f.psus},
                              {"modules", f.modules}};
        emit(json_text(doc));
    } else {
        std::string text = summary + "\n";
        for (const Problem &p : f.problems)
            text += std::string(verdict_name(p.severity)) + ": " + p.text + "\n";
        emit(text);
    }
    return static_cast<int>(verdict);
}

int check(const Context &c)
{
    const Snapshot s =
        take_snapshot(c.platform, {Section::thermal, Section::fan, Section::psu, Section::ports});
    Findings f = judge(s);
    const json platform = platform_json(s.identity);
    if (f.present == 0) {
        // Nothing there to judge: every unit reads absent or not at all. The
        // reads that failed say why.
        std::erase_if(f.problems, [](const Problem &p) { return p.kind != "read"; });
        for (Problem &p : f.problems)
            p.severity = Verdict::unknown;
        return report_verdict(c.format, platform, Verdict::unknown,
                              "UNKNOWN - no thermal sensor, fan or power supply of " +
                                  s.identity.platform + " could be read",
                              f);
    }
    Verdict verdict = Verdict::ok;
    for (const Problem &p : f.problems)
        verdict = std::max(verdict, p.severity);
    const std::string units = plural(f.thermal, "thermal sensor", "thermal sensors") + ", " +
                              plural(f.fans, "fan", "fans") + ", " +
                              plural(f.psus, "power supply", "power supplies") + ", " +
                              plural(f.modules, "optical module", "optical modules");
    std::string summary = std::string(verdict_name(verdict)) + " - ";
    if (f.problems.empty())
        summary += "no problem: " + units;
    else
        summary += f.problems.front().text +
                   (f.problems.size() > 1 ? "; " + plural(static_cast<int>(f.problems.size()) - 1,
                                                          "more problem", "more problems")
                                          : "");
    return report_verdict(c.format, platform, verdict, summary, f);
}

// The library cannot be loaded or lacks the interface.
int unavailable(const std::string &why, Format format)
{
    return report_verdict(format, nullptr, Verdict::unknown, "UNKNOWN - " + why, Findings{});
}

} // namespace

extern const Command check_command{
    .path = "check",
    .help = "the platform's health as a monitoring plugin reports it: a summary line and a line "
            "per problem, exit status 0 OK, 1 WARNING, 2 CRITICAL, 3 UNKNOWN",
    .prepare = without_arguments<check>,
    .unavailable = unavailable,
    .usage_status = static_cast<int>(Verdict::unknown),
};

} // namespace vexa::tool
