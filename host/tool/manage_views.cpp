// The explained management passes as a summary line, a full explanation,
// JSON and metrics.
#include "manage.hpp"
#include "snapshot.hpp"
#include "views.hpp"

#include <algorithm>
#include <cstdio>

namespace vexa::tool
{

using nlohmann::json;

// "fans 1-6 13000 RPM, fans 7-8 14400 RPM": fans set alike, together.
std::string fan_sets_text(const std::vector<std::pair<oid, std::pair<int, int>>> &fan_sets)
{
    // Groups stand in the order in which their speeds were first set, which a map keyed by rpm
    // would lose. Fans 1, 2 and 7 set to 13000, 13000 and 14400, then fan 3 to 13000, give 13000
    // {1, 2, 3} and 14400 {7}.
    std::vector<std::pair<int, std::vector<int>>> groups; // rpm, fan numbers
    for (const auto &[fan, set] : fan_sets) {
        // (A named copy: older compilers cannot capture structured bindings.)
        const int rpm = set.first;
        auto it = std::find_if(groups.begin(), groups.end(),
                               [rpm](const auto &g) { return g.first == rpm; });
        if (it == groups.end()) {
            groups.push_back({rpm, {}});
            // The push_back may move the vector's storage, so the iterator from before it cannot
            // be used; it is taken anew at the element just added.
            it = groups.end() - 1;
        }
        it->second.push_back(static_cast<int>(OID_NUMBER_GET(fan)));
    }
    std::string out;
    for (const auto &[rpm, fans] : groups)
        out += (out.empty() ? "" : ", ") + std::string(fans.size() > 1 ? "fans " : "fan ") +
               ranges(fans) + " " + std::to_string(rpm) + " RPM";
    // A refused fan is still in its group above, under the speed asked for; the negative result is
    // told here, after all the groups.
    for (const auto &[fan, set] : fan_sets)
        if (set.second < 0)
            out += "; fan " + std::to_string(OID_NUMBER_GET(fan)) + " refused (" +
                   status_name(set.second) + ")";
    return out.empty() ? "no fan set" : out;
}

// The level the library forces when a sensor failed or none gave a reading.
bool forced_level(const PassExplanation &e)
{
    // Both reasons come from explain(), which leaves the level empty with them. An empty level can
    // also come with "unchanged", so a caller that wants the number tests the level as well.
    return e.level_reason == "failed-sensor" || e.level_reason == "no-reading";
}

namespace
{

std::string level_text(const PassExplanation &e)
{
    if (forced_level(e))
        return "the failed-sensor level";
    // The level is empty here when an earlier pass forced the failed-sensor level and this one
    // logged no message: explain() then gives "unchanged" with no number, and the forced level
    // still holds.
    return e.level ? "level " + std::to_string(*e.level) : "the failed-sensor level";
}

std::string unit_text(const UnitReading &u)
{
    return printable(u.name) + " " +
           (u.state == "error" ? "error (" + status_name(u.result) + ")" : u.state);
}

// "decided by PSU-2 absent (PSU-1 ok)" or "PSU-1 ok, PSU-2 ok".
std::string deciders_text(const LedDecision &d)
{
    // Any state but "ok" counts as bad, a failed read included. PSU-1 ok and PSU-2 absent give
    // "decided by PSU-2 absent (PSU-1 ok)"; both ok give "all ok: PSU-1 ok, PSU-2 ok".
    std::string bad, good;
    const auto add = [](std::string &list, const std::string &item) {
        list += (list.empty() ? "" : ", ") + item;
    };
    for (const UnitReading &u : d.units)
        add(u.state == "ok" ? good : bad, unit_text(u));
    std::string out = bad.empty() ? "all ok: " + good : "decided by " + bad;
    if (!bad.empty() && !good.empty())
        out += " (" + good + ")";
    if (d.aggregate)
        out += ", as read for the LEDs before it";
    // This test comes last because it replaces the text built above: with no units both lists are
    // empty, and the line would otherwise read "all ok: " with nothing after it. It happens for an
    // LED set before the pass has read any unit.
    if (d.units.empty())
        out = "no unit read before it";
    return out;
}

std::string mode_text(const LedDecision &d)
{
    // The mode is the one the library asked for; with a negative result the core did not accept
    // it, so the refusal is told beside it.
    return led_mode_name(static_cast<uint32_t>(d.mode)) +
           (d.result < 0 ? " (refused: " + status_name(d.result) + ")" : "");
}

json unit_json(const UnitReading &u)
{
    return json{{"oid", oid_text(u.id)},
                {"number", OID_NUMBER_GET(u.id)},
                {"name", u.name},
                {"state", u.state},
                {"status", status_name(u.result)}};
}

} // namespace

std::string pass_summary(const Manager &m, const PassExplanation &e)
{
    // manage() cuts this line at its first ';' to make the status it gives the service manager, so
    // the pass number, level and hottest sensor must stay ahead of that separator.
    std::string out = "pass " + std::to_string(e.number) + ": " + level_text(e);
    if (e.hottest) {
        // explain() sets the index only for a sensor that gave a temperature, so t holds a value
        // wherever hottest does.
        const auto &[u, t] = e.sensors[*e.hottest];
        out += " (hottest " + printable(u.name) + " " + celsius(*t) + ")";
    }
    out += "; " + fan_sets_text(e.fan_sets) + "; LEDs:";
    for (const LedDecision &d : e.leds) {
        const std::string name = m.led_name(d.led);
        // led_name() ends in " (LED n)"; the cut leaves the description, or plain "LED" for an LED
        // that has none.
        out += " " + name.substr(0, name.find(" (LED")) + " " +
               led_mode_name(static_cast<uint32_t>(d.mode));
        // The last element is known by its address, which works only while d is a reference into
        // the vector; with a copy, the comma would follow the last LED too.
        if (&d != &e.leds.back())
            out += ",";
    }
    return out + "\n";
}

std::string pass_explanation(const Manager &m, const PassExplanation &e, const Style &style)
{
    std::string out = "Pass " + std::to_string(e.number) + "\n";
    out += "  Fan control (vexa_sysi_platform_manage_fans: " + status_name(e.fans_result) + ")\n";
    // The 1 added is for the colon after the name. Names are measured as printable() gives them,
    // since that is the text printed.
    size_t width = 0;
    for (const auto &[u, t] : e.sensors)
        width = std::max(width, printable(u.name).size() + 1);
    for (const auto &[u, t] : e.sensors) {
        const std::string value =
            t ? celsius(*t)
              : paint_state(style, u.state) +
                    (u.state == "error" ? " " + status_name(u.result) : std::string());
        out += "    read " + pad(printable(u.name) + ":", width + 1) + " " + value + "\n";
    }
    if (e.hottest) {
        const auto &[u, t] = e.sensors[*e.hottest];
        out += "    hottest: " + printable(u.name) + " at " + celsius(*t) + "\n";
    } else {
        out += "    hottest: none of the sensors gave a reading\n";
    }
    // "changed" wins in explain() even if a sensor was reported failed in the same pass. The level
    // and moved_max come from the same message, so moved_max is set here.
    if (e.level_reason == "changed") {
        out += "    " + level_text(e) + ": the library moved to it for the hottest reading, " +
               std::to_string(*e.moved_max) + " millidegrees\n";
    } else if (e.level_reason == "failed-sensor") {
        std::vector<int> failed = e.failed_sensors;
        out += "    the failed-sensor level: the library reported sensor" +
               std::string(failed.size() > 1 ? "s " : " ") + ranges(failed) +
               " failed, which raises the fans to that level\n";
    } else if (e.level_reason == "no-reading") {
        out += "    the failed-sensor level: the library reported that no sensor could be read, "
               "which raises the fans to that level\n";
    } else {
        // The level is the one kept from earlier passes: a first pass without a message says
        // "level 0, unchanged".
        out += "    " + level_text(e) +
               ", unchanged: the library reports every change of level and reported none\n";
    }
    out += "    set " + fan_sets_text(e.fan_sets) + "\n";
    out +=
        "  LED management (vexa_sysi_platform_manage_leds: " + status_name(e.leds_result) + ")\n";
    // Reset, or long sensor names would widen the LED column.
    width = 0;
    for (const LedDecision &d : e.leds)
        width = std::max(width, m.led_name(d.led).size() + 1);
    for (const LedDecision &d : e.leds) {
        // A tray's LED says whose fans it shows: its own number is the
        // tray's from 0, the fans' descriptions count the trays from 1.
        const std::string fans = m.led_fans(d.led);
        out += "    " + pad(printable(m.led_name(d.led)) + ":", width + 1) + " " +
               pad(mode_text(d), 16) + " " + deciders_text(d) +
               (fans.empty() ? "" : "; the LED of " + fans) + "\n";
    }
    // With --explain in text form manage() does not pass these messages on to the log, so they are
    // shown here, those of the fan pass first.
    if (!e.messages.empty()) {
        out += "  Library messages\n";
        for (const LogMessage &msg : e.messages)
            out += "    " + msg.flag + ": " + printable(msg.text) + "\n";
    }
    return out;
}

json pass_json(const Manager &m, const PassExplanation &e)
{
    json sensors = json::array();
    for (const auto &[u, t] : e.sensors) {
        json s = unit_json(u);
        // A sensor without a reading keeps the key, with null; its state and status tell why.
        s["temperature_mc"] = t ? json(*t) : json(nullptr);
        sensors.push_back(s);
    }
    json sets = json::array();
    for (const auto &[fan, set] : e.fan_sets)
        sets.push_back(json{{"oid", oid_text(fan)},
                            {"number", OID_NUMBER_GET(fan)},
                            {"rpm", set.first},
                            {"status", status_name(set.second)}});
    json hottest = nullptr;
    if (e.hottest) {
        hottest = unit_json(e.sensors[*e.hottest].first);
        hottest["temperature_mc"] = *e.sensors[*e.hottest].second;
    }
    json leds = json::array();
    for (const LedDecision &d : e.leds) {
        json units = json::array();
        // The units that were not ok, by the same oid text as in "units"; empty when all were ok.
        json deciding = json::array();
        for (const UnitReading &u : d.units) {
            units.push_back(unit_json(u));
            if (u.state != "ok")
                deciding.push_back(oid_text(u.id));
        }
        const std::string name = m.led_name(d.led);
        leds.push_back(
            json{{"oid", oid_text(d.led)},
                 {"number", OID_NUMBER_GET(d.led)},
                 {"description", name.substr(0, name.find(" (LED"))},
                 {"mode", led_mode_name(static_cast<uint32_t>(d.mode))},
                 {"mode_value", d.mode},
                 {"status", status_name(d.result)},
                 {"units", units},
                 {"deciding", deciding},
                 {"aggregate", d.aggregate},
                 {"fans", m.led_fan_numbers(d.led).empty() ? json(nullptr)
                                                           : json(m.led_fan_numbers(d.led))}});
    }
    json messages = json::array();
    for (const LogMessage &msg : e.messages)
        messages.push_back(json{{"flag", msg.flag}, {"text", msg.text}});
    // A null level stands for the failed-sensor level, also when the reason is "unchanged" because
    // an earlier pass forced it.
    return json{
        {"pass", e.number},
        {"fans", json{{"status", status_name(e.fans_result)},
                      {"sensors", sensors},
                      {"hottest", hottest},
                      {"failed_sensors", e.failed_sensors},
                      {"level", forced_level(e) || !e.level ? json(nullptr) : json(*e.level)},
                      {"level_reason", e.level_reason},
                      {"set", sets}}},
        {"leds", json{{"status", status_name(e.leds_result)}, {"decisions", leds}}},
        {"messages", messages}};
}

// The families of the management passes, beside those of show_metrics
// (which a service's file holds as well): none shares a name with those, and
// none takes a label from a reading (the hottest sensor is a value, not a
// label).
void pass_metrics(const Manager &, const PassExplanation &e, Metrics &metrics)
{
    metrics.counter("vexa_management_passes_total", "Management passes run", {}, e.number);
    // A result of zero or more counts as success, the same test by which manage() calls a pass
    // failed.
    for (const auto &[pass, result] :
         {std::pair{"fans", e.fans_result}, std::pair{"leds", e.leds_result}})
        metrics.gauge("vexa_management_pass_ok",
                      "1 when the last pass of fan control (fans) or LED management (leds) "
                      "succeeded",
                      {{"pass", pass}}, result >= 0);
    // At the failed-sensor level the family is left out, as no number stands for it. The count of
    // failed sensors below does not replace it: it is 0 when the reason is "no-reading".
    if (e.level && !forced_level(e))
        metrics.gauge("vexa_management_level", "Thermal level of the last management pass", {},
                      *e.level);
    metrics.gauge("vexa_management_failed_sensors",
                  "Thermal sensors the library reported failed in the last pass", {},
                  static_cast<double>(e.failed_sensors.size()));
    if (e.hottest) {
        const auto &[u, t] = e.sensors[*e.hottest];
        // Readings are in millidegrees; dividing by 1000.0 keeps the fraction, so 45500 gives 45.5
        // where an integer division would give 45.
        metrics.gauge("vexa_management_hottest_celsius",
                      "The hottest reading of the sensors the last pass read", {}, *t / 1000.0);
        metrics.gauge("vexa_management_hottest_sensor",
                      "The number of the sensor with the hottest reading of the last pass", {},
                      OID_NUMBER_GET(u.id));
    }
    // The value is the speed asked for, whether or not the fan took it.
    for (const auto &[fan, set] : e.fan_sets)
        metrics.gauge("vexa_management_fan_speed_set_rpm", "Speed the last pass set for a fan",
                      {{"fan", std::to_string(OID_NUMBER_GET(fan))}}, set.first);
}

} // namespace vexa::tool
