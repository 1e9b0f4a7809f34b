// fan set N RPM|PCT% and led set N MODE: the request checked against what
// the library says of the object (its fan numbers and configured maximum
// speeds, its LEDs, their modes and their own state enumerations), then set
// through the library's interface.
#include "commands.hpp"
#include "views.hpp"

#include "vexa/status.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vexa::tool
{

using nlohmann::json;

namespace
{

constexpr Option fan_set_options[] = {
    {.name = "fan", .help = "fan number", .type_name = "N", .required = true},
    {.name = "speed", .help = "speed: RPM or PCT%", .type_name = "RPM|PCT%", .required = true},
};

constexpr Option led_set_options[] = {
    {.name = "led", .help = "LED number", .type_name = "N", .required = true},
    {.name = "mode", .help = "mode name", .type_name = "MODE", .required = true},
};

std::string lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The objects of one type that the library lists, and for fans the fans of
// the power supplies as well.
std::vector<oid> objects_of(const Platform &p, uint32_t type)
{
    std::vector<oid> ids;
    for (oid id : p.objects()) {
        if (OID_TYPE_GET(id) == type)
            ids.push_back(id);
        if (type == OID_TYPE_FAN && OID_TYPE_GET(id) == OID_TYPE_PSU) {
            psu_info_record psu{};
            p.psu(id, psu);
            for (oid child : psu.hdr.children)
                if (child != 0 && OID_TYPE_GET(child) == OID_TYPE_FAN)
                    ids.push_back(child);
        }
    }
    return ids;
}

oid pick(const std::vector<oid> &ids, const std::string &text, const char *kind)
{
    std::vector<int> numbers;
    for (oid id : ids)
        numbers.push_back(static_cast<int>(OID_NUMBER_GET(id)));
    std::sort(numbers.begin(), numbers.end());
    const std::string known = numbers.empty() ? "none" : ranges(numbers);
    long n = 0;
    try {
        n = parse_number(text, 0, 0xFFFFFF, kind);
    } catch (const cli::UsageError &) {
        throw cli::UsageError(std::string(kind) + " '" + text + "': this platform's " + kind +
                              "s are " + known);
    }
    for (oid id : ids)
        if (static_cast<long>(OID_NUMBER_GET(id)) == n)
            return id;
    throw cli::UsageError(std::string(kind) + " " + text + ": this platform's " + kind + "s are " +
                          known);
}

json object_ref(oid id, const oid_header &hdr)
{
    return json{{"oid", oid_text(id)},
                {"number", OID_NUMBER_GET(id)},
                {"description", description_of(hdr)}};
}

int finish(const Context &c, json doc, int status, const std::string &done,
           const std::string &failed)
{
    doc["status"] = status_name(status);
    if (c.format == Format::json)
        emit(json_text(doc));
    if (status < 0) {
        report_error(failed + ": " + status_text(status));
        return cli::exit_failure;
    }
    if (c.format == Format::text)
        emit(done + "\n");
    return cli::exit_ok;
}

int fan_set(const Context &c, const std::string &fan_text, const std::string &speed)
{
    const Platform &p = c.platform;
    const oid id = pick(objects_of(p, OID_TYPE_FAN), fan_text, "fan");
    fan_info_record fan{};
    p.fan(id, fan);
    // A power supply's fan runs up to the supplies' maximum, a chassis fan up to the chassis
    // fans' (the library's configuration table).
    bool psu_fan = false;
    for (oid psu : objects_of(p, OID_TYPE_PSU)) {
        psu_info_record record{};
        p.psu(psu, record);
        psu_fan = psu_fan || std::count(std::begin(record.hdr.children),
                                        std::end(record.hdr.children), id) > 0;
    }
    const std::optional<int> max = p.config_int(psu_fan ? "PSU_FAN_RPM_MAX" : "SYS_FAN_RPM_MAX");
    const long limit = max.value_or(1000000);
    const std::string name = "fan " + std::to_string(OID_NUMBER_GET(id)) + " (" +
                             printable(description_of(fan.hdr)) + ")";
    long rpm = 0;
    std::optional<long> percent;
    if (!speed.empty() && speed.back() == '%') {
        percent = parse_number(speed.substr(0, speed.size() - 1), 0, 100, "percentage");
        if (!max)
            throw cli::UsageError(name + ": the library gives no maximum speed to take " + speed +
                                  " of");
        rpm = *percent * *max / 100;
    } else {
        try {
            rpm = parse_number(speed, 0, limit, "speed");
        } catch (const cli::UsageError &) {
            throw cli::UsageError("speed '" + speed + "': " + name + " takes 0 to " +
                                  std::to_string(limit) + " RPM" +
                                  (max ? " (the library's maximum)" : "") + ", or 0% to 100%");
        }
    }
    const int status = p.fan_rpm_set(id, static_cast<int>(rpm));
    json doc = document("fan set");
    doc["fan"] = object_ref(id, fan.hdr);
    doc["rpm"] = rpm;
    doc["percent"] = percent ? json(*percent) : json(nullptr);
    return finish(c, doc, status, name + ": speed set to " + std::to_string(rpm) + " RPM",
                  name + ": setting " + std::to_string(rpm) + " RPM failed");
}

int led_set(const Context &c, const std::string &led_text, const std::string &mode_text)
{
    const Platform &p = c.platform;
    const oid id = pick(objects_of(p, OID_TYPE_LED), led_text, "LED");
    led_info_record led{};
    p.led(id, led);
    const std::string name = "LED " + std::to_string(OID_NUMBER_GET(id)) + " (" +
                             printable(description_of(led.hdr)) + ")";
    const std::vector<EnumEntry> states = led_states(p, id);
    std::optional<uint32_t> mode;
    std::string state;
    for (const EnumEntry &e : states)
        if (!mode && lower(e.name) == lower(mode_text)) {
            mode = led_state_mode(p, id, e.value);
            state = e.name;
            if (!mode)
                throw cli::UsageError(name + ": the library's LED table has no mode for " + e.name);
        }
    std::vector<std::string> modes;
    for (uint32_t m = 0; m < 32; ++m)
        if (led.caps & LED_MODE_CAP(m)) {
            modes.push_back(led_mode_name(m));
            if (!mode && lower(mode_text) == led_mode_name(m))
                mode = m;
        }
    if (!mode) {
        std::string known_states, known_modes;
        for (const EnumEntry &e : states)
            known_states += (known_states.empty() ? "" : ", ") + e.name;
        for (const std::string &m : modes)
            known_modes += (known_modes.empty() ? "" : ", ") + m;
        throw cli::UsageError(name + " has no mode '" + mode_text + "'; " +
                              (known_states.empty() ? "" : "its states: " + known_states + "; ") +
                              "its modes: " + (known_modes.empty() ? "none" : known_modes));
    }
    const int status = p.led_mode_set(id, static_cast<int>(*mode));
    json doc = document("led set");
    doc["led"] = object_ref(id, led.hdr);
    doc["mode"] = led_mode_name(*mode);
    doc["mode_value"] = *mode;
    doc["led_state"] = state.empty() ? json(nullptr) : json(state);
    return finish(c, doc, status,
                  name + ": set to " + led_mode_name(*mode) +
                      (state.empty() ? "" : " (" + state + ")"),
                  name + ": setting " + led_mode_name(*mode) + " failed");
}

Runner prepare_fan_set(const Arguments &a)
{
    return [fan = a.value("fan"), speed = a.value("speed")](const Context &c) {
        return fan_set(c, fan, speed);
    };
}

Runner prepare_led_set(const Arguments &a)
{
    return [led = a.value("led"), mode = a.value("mode")](const Context &c) {
        return led_set(c, led, mode);
    };
}

} // namespace

extern const Command fan_set_command{
    .path = "fan set",
    .help = "set a fan's speed in RPM, or in percent of its maximum with a trailing %",
    .options = fan_set_options,
    .prepare = prepare_fan_set,
};

extern const Command led_set_command{
    .path = "led set",
    .help = "set an LED's mode: a state of the LED's own enumeration in the library "
            "(SOLID_GREEN, BLINKING_AMBER, ...) or an LED mode it can show (green, "
            "yellow-blinking, ...)",
    .options = led_set_options,
    .prepare = prepare_led_set,
};

} // namespace vexa::tool
