// fan set N PCT%|RPMrpm and led set N MODE: the request checked against
// what the library says of the object (its fan numbers, the configured
// maximum and failure speeds, its LEDs, their modes and their own state
// enumerations), then set through the library's interface, and what it
// applied read back: a chassis fan's target, the duty a supply's fan took.
#include "commands.hpp"
#include "hardware_lock.hpp"
#include "library_lookup.hpp"
#include "views.hpp"

#include "vexa/i2c.h"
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
    {.name = "speed",
     .help = "speed with its unit: PCT% of the fan's maximum speed, or RPMrpm (the unit in any "
             "case)",
     .type_name = "PCT%|RPMrpm",
     .required = true},
    {.name = "--force",
     .help = "set a speed at or below the fan's failure speed as well, at which the fan reads "
             "as failed (a chassis fan stops or nearly)",
     .kind = Option::Kind::flag,
     .short_name = "-f"},
};

constexpr Option led_set_options[] = {
    {.name = "led", .help = "LED number", .type_name = "N", .required = true},
    {.name = "mode", .help = "mode name", .type_name = "MODE", .required = true},
};

std::string lower(std::string text)
{
    // std::tolower() is undefined for a negative char, hence the cast to unsigned char for bytes
    // above 0x7F.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The objects of one type that the library lists, and for fans the fans of
// the power supplies as well.
std::vector<oid> objects_of(const Platform &p, uint32_t type)
{
    std::vector<oid> ids;
    // A supply's fans are added at the supply's place in the library's list, so the ids need not
    // be in the order of their numbers.
    for (oid id : p.objects()) {
        if (OID_TYPE_GET(id) == type)
            ids.push_back(id);
        if (type == OID_TYPE_FAN && OID_TYPE_GET(id) == OID_TYPE_PSU) {
            // Starts zeroed, so child slots that the call leaves unfilled read as 0 and are
            // skipped below.
            psu_info_record psu{};
            p.psu(id, psu);
            for (oid child : psu.hdr.children)
                if (child != 0 && OID_TYPE_GET(child) == OID_TYPE_FAN)
                    ids.push_back(child);
        }
    }
    return ids;
}

// Turns the number on the command line into an object id. Text that is no number in range and a
// number no object has both end in a usage error that lists the numbers there are; should two
// objects share a number, the first in the list is taken.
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

// Ends a set command. The JSON document goes out on failure as well, with the status in it, while
// the text line `done` is printed only on success; a negative status is reported as an error and
// gives the failing exit code.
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

// A number of more digits than this is beyond every fan's maximum.
constexpr long too_fast = 1000000000;
// The most a fan is set to when the library names no maximum.
constexpr long no_maximum = 1000000;

// A speed as the command line gives it: a whole number and its unit.
struct Speed {
    std::string text;
    long value = 0;
    bool percent = false;
};

// Splits a speed into number and unit without knowing the fan: "60%" gives value 60 with percent
// set, "11400RPM" gives 11400 without. The fan's limits are applied later, in fan_set().
Speed parse_speed(const std::string &text)
{
    Speed s{text};
    std::string number = text;
    const std::string unit_of = lower(text);
    if (unit_of.ends_with("%")) {
        s.percent = true;
        number.resize(number.size() - 1);
    } else if (unit_of.ends_with("rpm")) {
        number.resize(number.size() - 3);
    } else if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        throw cli::UsageError("speed '" + text + "' has no unit: " + text +
                              "% (of the fan's maximum speed) or " + text + "rpm");
    } else {
        throw cli::UsageError("speed '" + text +
                              "': a whole number with its unit, such as 50% or 9000rpm");
    }
    // Only digits may be left, which refuses "-5%", "12.5%" and "50 %" before std::stol() sees
    // them. Up to nine digits are converted, at most 999999999, which fits a 32-bit long; ten or
    // more become too_fast.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        throw cli::UsageError("speed '" + text + "': " +
                              (number.empty() ? std::string("no number before the unit")
                                              : "'" + number + "' is not a whole number") +
                              (s.percent ? " (0% to 100%)" : ""));
    // Beyond every fan's maximum: refused as that, with the fan's.
    s.value = number.size() > 9 ? too_fast : std::stol(number);
    return s;
}

// What a supply's fan runs at after a request: the duty its PMBus device
// holds in FAN_COMMAND_1, read back through the library's I2C access.
struct Duty {
    int status = 0;
    int percent = 0;
};

// Finds the supply fan's bus and address in the model's table by the fan's number and reads its
// duty there. ST_UNSUPPORTED means that the platform has no row, the library has no word read or
// the table does not list this fan.
Duty supply_duty(const Platform &p, oid fan)
{
    const host::ModelRow *row = host::model_of_platform(p.name());
    auto readw = p.maybe<int (*)(int, uint8_t, uint8_t, uint32_t)>("vexa_i2c_readw");
    if (row == nullptr || readw == nullptr)
        return {ST_UNSUPPORTED, 0};
    constexpr uint8_t fan_command_1 = 0x3B;
    const HardwareLock lock(p);
    for (const host::PsuFanSource &f : row->psu_fans)
        if (f.fan == static_cast<int>(OID_NUMBER_GET(fan))) {
            const int word = readw(f.bus, f.address, fan_command_1, I2C_OPT_PEC);
            return word < 0 ? Duty{word, 0} : Duty{ST_OK, word};
        }
    return {ST_UNSUPPORTED, 0};
}

// The fan is looked up, a percentage turned into RPM and the limits applied before anything is
// written. A refused request throws ahead of fan_rpm_set(), so nothing has been set by then.
int fan_set(const Context &c, const std::string &fan_text, const Speed &speed, bool force)
{
    const Platform &p = c.platform;
    // The whole request, its checks and what it applied, as one operation
    // on the switch.
    const HardwareLock lock(p);
    const oid id = pick(objects_of(p, OID_TYPE_FAN), fan_text, "fan");
    fan_info_record fan{};
    p.fan(id, fan);
    // The top-level fans are the chassis fans; the others are the supplies'.
    uint32_t highest = 0;
    // Taken for a supply's fan until its id turns up among the top-level objects. With chassis
    // fans 1 to 4 and supply fans 5 and 6, fan 5 matches none and stays one, and `highest` becomes
    // 4, which chassis_fan_target() is given later.
    bool psu_fan = true;
    for (oid top : p.objects())
        if (OID_TYPE_GET(top) == OID_TYPE_FAN) {
            highest = std::max(highest, OID_NUMBER_GET(top));
            psu_fan = psu_fan && top != id;
        }
    // A power supply's fan runs up to the supplies' maximum, a chassis fan up
    // to the chassis fans' and has failed at or below their failure speed
    // (the library's configuration table).
    const std::optional<int> max = p.config_int(psu_fan ? "PSU_FAN_RPM_MAX" : "SYS_FAN_RPM_MAX");
    // Left empty for a supply's fan, so the failure check below does not apply to it and --force
    // makes no difference.
    std::optional<int> failed;
    if (!psu_fan)
        failed = p.config_int("SYS_FAN_RPM_FAILED");
    const std::string name = "fan " + std::to_string(OID_NUMBER_GET(id)) + " (" +
                             printable(description_of(fan.hdr)) + ")";
    long rpm = speed.value;
    if (speed.percent) {
        // The value may still be too_fast here, so this bound has to come before the
        // multiplication by the maximum.
        if (speed.value > 100)
            throw cli::UsageError("speed '" + speed.text + "': 0% to 100%");
        if (!max)
            throw cli::UsageError(name + ": the library gives no maximum speed to take " +
                                  speed.text + " of");
        // Whole-number division rounds down: 20% of 18000 is 3600, and 7% of 11450 is 801 rather
        // than 801.5.
        rpm = speed.value * *max / 100;
    } else if (const long limit = max.value_or(no_maximum); rpm > limit) {
        throw cli::UsageError("speed '" + speed.text + "': " + name + " runs up to " +
                              std::to_string(limit) + " RPM" +
                              (max ? " (the library's maximum)" : ""));
    }
    // "3600 RPM (20% of 18000 RPM)", "9000 RPM".
    const std::string of = speed.percent ? " (" + std::to_string(speed.value) + "% of " +
                                               std::to_string(*max) + " RPM)"
                                         : "";
    const std::string asked = std::to_string(rpm) + " RPM" + of;
    // A speed equal to the failure speed counts as failed too: with 3000 configured, 3000rpm needs
    // --force and 3001rpm does not. When the library configures no failure speed there is no such
    // check.
    if (failed && rpm <= *failed && !force)
        throw cli::UsageError("speed '" + speed.text + "'" + (speed.percent ? " is " + asked : "") +
                              ": " + name + " counts as failed at or below " +
                              std::to_string(*failed) +
                              " RPM (the library's failure speed); --force sets it even so");
    // The cast loses nothing: rpm is at most the maximum, itself an int, or no_maximum.
    const int status = p.fan_rpm_set(id, static_cast<int>(rpm));
    json doc = document("fan set");
    doc["fan"] = object_ref(id, fan.hdr);
    doc["rpm"] = rpm;
    doc["percent"] = speed.percent ? json(speed.value) : json(nullptr);
    doc["forced"] = force;
    // All three keys are there from the start, so a reader finds null for what does not apply or
    // could not be read.
    json applied{{"target_rpm", nullptr}, {"duty_percent", nullptr}, {"about_rpm", nullptr}};
    std::string done;
    int read_status = ST_OK;
    if (status >= 0 && psu_fan) {
        // The supply takes a duty in steps; what it runs at is the step
        // the library chose for the request.
        const Duty duty = supply_duty(p, id);
        read_status = duty.status;
        if (duty.status == ST_OK) {
            applied["duty_percent"] = duty.percent;
            done = name + ": " + asked + " asked, duty " + std::to_string(duty.percent) + "%";
            if (max) {
                // With a maximum of 18000, a request of 5000 RPM that became duty 28% is shown as
                // about 5040 RPM.
                applied["about_rpm"] = duty.percent * *max / 100;
                done += " (about " + std::to_string(duty.percent * *max / 100) + " RPM)";
            }
            done += " applied";
        }
    } else if (status >= 0) {
        const std::optional<int> target = chassis_fan_target(p, id, highest);
        // The lookup gives a value or nothing and no status of its own, so ST_MISSING records the
        // failure for the read-back report.
        read_status = target ? ST_OK : ST_MISSING;
        if (target) {
            applied["target_rpm"] = *target;
            // When the target is what was asked, only the percentage is added: "target 3600 RPM
            // (20% of 18000 RPM)". Otherwise the request follows: "target 3500 RPM (3600 RPM (20%
            // of 18000 RPM) asked)".
            done = name + ": target " + std::to_string(*target) + " RPM" +
                   (*target == rpm ? of : " (" + asked + " asked)");
        }
    }
    doc["applied"] = applied;
    // Null when the set itself failed, as nothing was read back then.
    doc["read_back_status"] = status < 0 ? json(nullptr) : json(status_name(read_status));
    // Handled apart from finish(), which takes a single status: here the set's status stays in the
    // document's status, the read's in read_back_status, and the exit code is still a failure.
    if (status >= 0 && read_status < 0) {
        // Set, but what it became is not known.
        doc["status"] = status_name(status);
        if (c.format == Format::json)
            emit(json_text(doc));
        report_error(name + ": " + asked + " set, but reading back what " +
                     (psu_fan ? "duty the supply took" : "target the fan took") +
                     " failed: " + status_text(read_status));
        return cli::exit_failure;
    }
    return finish(c, doc, status, done, name + ": setting " + asked + " failed");
}

// Takes the name first as a state of this LED's enumeration, then as one of the modes in its caps.
// A name found in both is therefore the state, and the mode it stands for comes from the library's
// LED table.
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
            // Only the typed text is lowered, so this relies on led_mode_name() giving lower case.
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
    // Null tells that the mode was asked for by its own name and not through a state.
    doc["led_state"] = state.empty() ? json(nullptr) : json(state);
    return finish(c, doc, status,
                  name + ": set to " + led_mode_name(*mode) +
                      (state.empty() ? "" : " (" + state + ")"),
                  name + ": setting " + led_mode_name(*mode) + " failed");
}

Runner prepare_fan_set(const Arguments &a)
{
    // parse_speed() runs while the lambda is built, so a malformed speed is refused before there
    // is a Context; the fan's number can only be checked in fan_set(), against the library's list.
    return [fan = a.value("fan"), speed = parse_speed(a.value("speed")),
            force = a.flag("--force")](const Context &c) { return fan_set(c, fan, speed, force); };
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
    .help = "set a fan's speed, with its unit: 60% of its maximum or 11400rpm; one at or below "
            "the fan's failure speed only with --force",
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
