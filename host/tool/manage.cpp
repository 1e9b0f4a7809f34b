#include "manage.hpp"

#include "hardware_lock.hpp"
#include "snapshot.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vexa::tool
{

using Function = host::CoreCall::Function;

namespace
{

// Record must be the type that belongs to the call's function, since the pointer is untyped. The
// contents are copied because they are read only after the pass has ended; a null record leaves
// the variant empty.
template <typename Record> RecordedCall copy_call(const host::CoreCall &call)
{
    RecordedCall r{call.function, call.id, call.value, call.result, std::monostate{}};
    if (call.record != nullptr)
        r.record = *static_cast<const Record *>(call.record);
    return r;
}

// A unit as the library read it: its state from the record the core gave.
UnitReading reading_of(const RecordedCall &call)
{
    // A call without a record keeps the empty name and the state "error".
    UnitReading u{call.id, "", "error", call.result};
    if (const auto *psu = std::get_if<psu_info_record>(&call.record)) {
        const std::string d = description_of(psu->hdr);
        u.name = d.empty() ? "power supply " + std::to_string(OID_NUMBER_GET(call.id)) : d;
        u.state = unit_state(call.result, psu->status);
    } else if (const auto *fan = std::get_if<fan_info_record>(&call.record)) {
        u.name = "fan " + std::to_string(OID_NUMBER_GET(call.id));
        u.state = unit_state(call.result, fan->status);
    } else if (const auto *t = std::get_if<thermal_info_record>(&call.record)) {
        const std::string d = description_of(t->hdr);
        u.name = d.empty() ? "sensor " + std::to_string(OID_NUMBER_GET(call.id)) : d;
        u.state = unit_state(call.result, t->status);
    }
    return u;
}

bool is_query(Function f)
{
    return f == Function::thermal_info_get || f == Function::fan_info_get ||
           f == Function::psu_info_get;
}

// The numbers in a message of the library, after a fixed text.
std::optional<std::pair<int, int>> level_message(const std::string &text)
{
    const std::string key = "Moving to thermal level ";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return std::nullopt;
    int level = 0, max = 0;
    // Both numbers must be present: "Moving to thermal level 2 (max=61)" gives 2 and 61.
    if (std::sscanf(text.c_str() + at + key.size(), "%d (max=%d)", &level, &max) != 2)
        return std::nullopt;
    return std::make_pair(level, max);
}

// The library found no watched sensor that gave a temperature.
bool no_reading_message(const std::string &text)
{
    return text.find("No thermal sensor could be read") != std::string::npos;
}

std::optional<int> failed_sensor_message(const std::string &text)
{
    const std::string key = "Thermal sensor ";
    const size_t at = text.find(key);
    int sensor = 0;
    char tail[16] = {};
    // sscanf counts conversions only, so the trailing %15s proves that the words after the number
    // matched: "Thermal sensor 3 has failed" reads 3 and "d", while other wording stops at one.
    if (at == std::string::npos ||
        std::sscanf(text.c_str() + at + key.size(), "%d has faile%15s", &sensor, tail) != 2)
        return std::nullopt;
    return sensor;
}

} // namespace

Manager::Manager(const Platform &platform) : platform_(platform)
{
    for (oid id : platform_.objects()) {
        if (OID_TYPE_GET(id) != OID_TYPE_LED)
            continue;
        led_info_record led{};
        platform_.led(id, led);
        led_names_[id] = description_of(led.hdr);
        if (std::vector<int> fans = tray_led_fans(platform_, id); !fans.empty())
            led_fans_[id] = {fans, fans_text(platform_, fans)};
    }
    host::set_core_observer([this](const host::CoreCall &call) {
        if (calls_ == nullptr)
            return;
        switch (call.function) {
        case Function::thermal_info_get:
            calls_->push_back(copy_call<thermal_info_record>(call));
            break;
        case Function::fan_info_get:
            calls_->push_back(copy_call<fan_info_record>(call));
            break;
        case Function::psu_info_get:
            calls_->push_back(copy_call<psu_info_record>(call));
            break;
        default:
            calls_->push_back({call.function, call.id, call.value, call.result, std::monostate{}});
        }
    });
}

Manager::~Manager()
{
    host::set_core_observer(nullptr);
}

std::string Manager::led_name(oid led) const
{
    // An LED that is unknown or has no description still gets a usable name, such as "LED (LED
    // 4)".
    const auto it = led_names_.find(led);
    const std::string name = it != led_names_.end() ? it->second : "";
    return (name.empty() ? "LED" : name) + " (LED " + std::to_string(OID_NUMBER_GET(led)) + ")";
}

std::string Manager::led_fans(oid led) const
{
    const auto it = led_fans_.find(led);
    return it != led_fans_.end() ? it->second.second : "";
}

std::vector<int> Manager::led_fan_numbers(oid led) const
{
    const auto it = led_fans_.find(led);
    return it != led_fans_.end() ? it->second.first : std::vector<int>{};
}

PassExplanation Manager::run_pass(LogCapture &log)
{
    auto fans = platform_.need<int (*)()>("vexa_sysi_platform_manage_fans");
    auto leds = platform_.need<int (*)()>("vexa_sysi_platform_manage_leds");
    PassRecord pass;
    pass.number = ++passes_;
    // A pass is one operation on the hardware: its readings and the speeds
    // and LED modes set from them, the read-modify-writes of LED registers
    // that other LEDs share included. The library calls the core back from
    // inside the pass; the core calls the library's own functions directly,
    // so this thread does not take the lock again.
    log.take();
    {
        const HardwareLock lock(platform_);
        calls_ = &pass.fan_calls;
        pass.fans_result = fans();
        pass.fan_messages = log.take();
        calls_ = &pass.led_calls;
        pass.leds_result = leds();
        pass.led_messages = log.take();
        calls_ = nullptr;
    }
    return explain(pass);
}

PassExplanation Manager::explain(const PassRecord &pass)
{
    PassExplanation e;
    e.number = pass.number;
    e.fans_result = pass.fans_result;
    e.leds_result = pass.leds_result;
    e.messages = pass.fan_messages;
    e.messages.insert(e.messages.end(), pass.led_messages.begin(), pass.led_messages.end());

    // Fan control: the sensors the library read, and the hottest of those
    // that answered with a reading.
    for (const RecordedCall &call : pass.fan_calls) {
        if (call.function == Function::thermal_info_get) {
            const UnitReading u = reading_of(call);
            std::optional<int> t;
            if (u.state == "ok")
                t = std::get<thermal_info_record>(call.record).temperature;
            e.sensors.emplace_back(u, t);
            if (t && (!e.hottest || *t > *e.sensors[*e.hottest].second))
                e.hottest = e.sensors.size() - 1;
        } else if (call.function == Function::fan_rpm_set) {
            e.fan_sets.push_back({call.id, {call.value, call.result}});
        }
    }
    bool no_reading = false;
    for (const LogMessage &m : pass.fan_messages) {
        if (auto moved = level_message(m.text)) {
            e.level = moved->first;
            e.moved_max = moved->second;
        }
        if (auto sensor = failed_sensor_message(m.text))
            e.failed_sensors.push_back(*sensor);
        no_reading = no_reading || no_reading_message(m.text);
    }
    if (e.level) {
        e.level_reason = "changed";
        level_ = e.level;
    } else if (!e.failed_sensors.empty()) {
        e.level_reason = "failed-sensor";
        level_ = std::nullopt;
    } else if (no_reading) {
        e.level_reason = "no-reading";
        level_ = std::nullopt;
    } else {
        // No message: the level is the previous pass's (the library's
        // first pass starts from level 0).
        e.level_reason = "unchanged";
        e.level = level_;
    }

    // LED management: each LED set, with the units read since the LED set
    // before it; an LED set after no reading of its own stands for the units
    // of the run of LEDs before it that read units of the same kind.
    std::vector<UnitReading> since;
    std::vector<std::pair<size_t, Function>> own; // decisions with their own readings
    for (const RecordedCall &call : pass.led_calls) {
        if (is_query(call.function)) {
            since.push_back(reading_of(call));
            continue;
        }
        if (call.function != Function::led_mode_set)
            continue;
        LedDecision d{call.id, call.value, call.result, {}, false};
        if (!since.empty()) {
            d.units = since;
            const Function kind = OID_TYPE_GET(since.front().id) == OID_TYPE_PSU
                                      ? Function::psu_info_get
                                      : Function::fan_info_get;
            own.emplace_back(e.leds.size(), kind);
        } else if (!own.empty()) {
            d.aggregate = true;
            const Function kind = own.back().second;
            for (auto it = own.rbegin(); it != own.rend() && it->second == kind; ++it) {
                const auto &units = e.leds[it->first].units;
                d.units.insert(d.units.begin(), units.begin(), units.end());
            }
        }
        since.clear();
        e.leds.push_back(d);
    }
    return e;
}

} // namespace vexa::tool
