// manage: the library's two management passes run as the core runs them,
// with everything the library asked the core for and set through it
// recorded (the stand-in core sees each of the five calls) together with the
// library's log messages. The explanation of a pass is rebuilt from that
// record alone: which sensors the library read and what they said, the
// level its messages and the speeds it set show, and for each LED the units
// it read before setting it. The management rules themselves stay the
// library's.
#pragma once

#include "core_functions.hpp"
#include "log_capture.hpp"
#include "output.hpp"
#include "platform.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vexa::tool
{

// One call of the core, with a copy of the record the core returned.
struct RecordedCall {
    host::CoreCall::Function function;
    oid id;
    int value;
    int result;
    std::variant<std::monostate, thermal_info_record, fan_info_record, psu_info_record> record;
};

struct PassRecord {
    int number = 0;
    int fans_result = 0, leds_result = 0;
    std::vector<RecordedCall> fan_calls, led_calls;
    std::vector<LogMessage> fan_messages, led_messages;
};

// A unit that the library read, as it read it.
struct UnitReading {
    oid id;
    std::string name;  // "PSU-2", "fan 3"
    std::string state; // ok, absent, failed, error
    int result;
};

struct LedDecision {
    oid led;
    int mode;
    int result;
    std::vector<UnitReading> units; // what decided it
    bool aggregate = false;         // taken from the LEDs before it
};

// What the record of a pass says.
struct PassExplanation {
    int number = 0;
    std::vector<std::pair<UnitReading, std::optional<int>>> sensors; // and the temperature
    std::optional<size_t> hottest;                                   // index into sensors
    std::vector<int> failed_sensors;                                 // named by the library
    std::optional<int> level;                                        // when known
    std::string level_reason;     // "changed", "unchanged", "failed-sensor", "no-reading"
    std::optional<int> moved_max; // the hottest value the library's message gives
    std::vector<std::pair<oid, std::pair<int, int>>> fan_sets; // fan, (rpm, result)
    std::vector<LedDecision> leds;
    std::vector<LogMessage> messages;
    int fans_result = 0, leds_result = 0;
};

class Manager
{
  public:
    explicit Manager(const Platform &platform);
    ~Manager();
    Manager(const Manager &) = delete;
    Manager &operator=(const Manager &) = delete;

    // Runs one fan pass and one LED pass, recording what happened.
    PassExplanation run_pass(LogCapture &log);

    std::string led_name(oid led) const;
    // A fan tray's LED: the fans it shows ("fans 3 and 4 (Fan Tray 2)"), else
    // empty; and their numbers.
    std::string led_fans(oid led) const;
    std::vector<int> led_fan_numbers(oid led) const;

  private:
    PassExplanation explain(const PassRecord &pass);
    const Platform &platform_;
    std::vector<RecordedCall> *calls_ = nullptr;
    int passes_ = 0;
    // The level after the last pass: the library starts at level 0 and
    // logs every change; nullopt while it is the failed-sensor level.
    std::optional<int> level_ = 0;
    std::string level_kind_ = "start";
    std::map<oid, std::string> led_names_;
    std::map<oid, std::pair<std::vector<int>, std::string>> led_fans_;
};

// "fans 1-6 13000 RPM, fans 7-8 14400 RPM" of speeds set: fan, (rpm, result).
std::string fan_sets_text(const std::vector<std::pair<oid, std::pair<int, int>>> &fan_sets);

// Views of the explained passes.
std::string pass_summary(const Manager &m, const PassExplanation &e);
std::string pass_explanation(const Manager &m, const PassExplanation &e, const Style &style);
nlohmann::json pass_json(const Manager &m, const PassExplanation &e);
void pass_metrics(const Manager &m, const PassExplanation &e, Metrics &metrics);

} // namespace vexa::tool
