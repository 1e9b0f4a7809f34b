// How the tool writes what it found: text for a person (aligned, units,
// colour only on a terminal, device texts made harmless), JSON documents
// with their schema version (host/schema/vexa-platform.schema.json), and
// metrics in the Prometheus text exposition format.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexa::tool
{

// Version of the JSON documents; the schema file describes this version.
constexpr int schema_version = 2;

enum class Format { text, json, metrics };

struct Style {
    bool colour = false;
};

// A text from the hardware (EEPROM fields, file contents) with control
// characters and bytes that are no UTF-8 shown as \xNN, so that it cannot
// steer the terminal.
std::string printable(const std::string &text);
// The same for each line of a text, its newlines kept.
std::string printable_lines(const std::string &text);
// A state word ("ok", "absent", "failed", "error") in its colour.
std::string paint(const Style &style, const std::string &state, const std::string &text);
std::string paint_state(const Style &style, const std::string &state);
// The texts padded to the widest, for aligned columns.
std::string pad(const std::string &text, size_t width);

// {"schema_version": 2, "command": command}.
nlohmann::json document(const std::string &command);
// The document as text, two-space indented; bytes that are no UTF-8 are
// replaced, so the output is always valid JSON.
std::string json_text(const nlohmann::json &doc);
// "0x02000001".
std::string oid_text(uint32_t id);

// Metrics in the Prometheus text exposition format: families in the order
// of their first sample, each with its HELP and TYPE lines. Every sample of
// a family has the same label names, in the same order (std::logic_error
// otherwise: a collector refuses a family with two label sets).
class Metrics
{
  public:
    using Labels = std::vector<std::pair<std::string, std::string>>;
    void gauge(const std::string &name, const std::string &help, const Labels &labels,
               double value);
    // A count that only grows while the program runs; the name ends in _total.
    void counter(const std::string &name, const std::string &help, const Labels &labels,
                 double value);
    std::string text() const;

  private:
    struct Family {
        std::string name, help, type;
        std::vector<std::string> label_names;
        std::vector<std::string> samples;
    };
    void sample(const std::string &type, const std::string &name, const std::string &help,
                const Labels &labels, double value);
    std::vector<Family> families_;
};

} // namespace vexa::tool
