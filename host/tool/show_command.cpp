// show [KIND]: what the platform reads, as text, JSON or metrics.
#include "commands.hpp"
#include "views.hpp"

#include <algorithm>

namespace vexa::tool
{

namespace
{

constexpr std::string_view kinds[] = {"thermal", "fan", "psu", "led", "ports", "eeprom"};

constexpr Option show_options[] = {
    {.name = "kind", .help = "only these kinds", .kind = Option::Kind::list, .choices = kinds},
};

int show(const Context &c, const std::vector<Section> &sections)
{
    const Snapshot s = take_snapshot(c.platform, sections);
    if (c.format == Format::json) {
        nlohmann::json doc = document("show");
        show_json(s, doc);
        emit(json_text(doc));
    } else if (c.format == Format::metrics) {
        Metrics m;
        show_metrics(s, m);
        emit(m.text());
    } else {
        emit(show_text(s, c.style));
    }
    const std::vector<std::string> failed = s.failed_reads();
    for (const std::string &what : failed)
        report_error(what);
    return failed.empty() ? cli::exit_ok : cli::exit_failure;
}

// Every section in the order of the display, or the kinds asked for, each
// once, in the order asked.
Runner prepare_show(const Arguments &a)
{
    std::vector<Section> sections;
    if (a.values("kind").empty())
        sections = {Section::eeprom, Section::cpld, Section::thermal, Section::fan,
                    Section::psu,    Section::led,  Section::ports};
    for (const std::string &kind : a.values("kind"))
        if (std::find(sections.begin(), sections.end(), *section_of(kind)) == sections.end())
            sections.push_back(*section_of(kind));
    return [sections](const Context &c) { return show(c, sections); };
}

} // namespace

extern const Command show_command{
    .path = "show",
    .help = "platform name, system EEPROM, CPLD versions, thermal sensors, fans, power supplies, "
            "LEDs and optical ports, or one kind of them (the default command)",
    .options = show_options,
    .prepare = prepare_show,
    .takes_metrics = true,
    .is_default = true,
};

} // namespace vexa::tool
