// show [KIND] [--svg]: what the platform reads, as text, JSON or metrics, or
// the switch drawn as a picture.
#include "commands.hpp"
#include "front_panel.hpp"
#include "views.hpp"

#include <algorithm>

namespace vexa::tool
{

namespace
{

// The kinds as "show" takes them, each in the singular and the plural.
struct Kind {
    std::string_view singular, plural;
};
constexpr Kind kinds[] = {{"thermal", "thermals"}, {"fan", "fans"},   {"psu", "psus"},
                          {"led", "leds"},         {"port", "ports"}, {"eeprom", "eeproms"}};

constexpr Option show_options[] = {
    {.name = "kind",
     .help = "only these kinds: thermal, fan, psu, led, ports, eeprom (each in the singular or "
             "the plural)",
     .kind = Option::Kind::list,
     .type_name = "KIND"},
    {.name = "--svg",
     .help = "draw the switch as an SVG picture: the front panel's cages and LEDs, the rear's "
             "supplies and fan trays, a legend",
     .kind = Option::Kind::flag},
};

// The picture, with the failed reads named as show names them.
int show_svg(const Context &c)
{
    if (c.format != Format::text)
        throw cli::UsageError("show --svg writes a picture: it takes neither --json nor --metrics");
    const PanelReading r = read_panel(c.platform);
    emit(panel_svg(r));
    for (const std::string &what : r.failures)
        report_error(what);
    return r.failures.empty() ? cli::exit_ok : cli::exit_failure;
}

// The section a kind names ("fans" and "fan" the fans); a usage error else.
Section section_of_kind(const std::string &kind)
{
    for (const Kind &k : kinds)
        if (kind == k.singular || kind == k.plural)
            return *section_of(std::string(k.singular == "port" ? k.plural : k.singular));
    throw cli::UsageError("kind '" + kind +
                          "': show takes thermal, fan, psu, led, ports and eeprom, in the singular "
                          "or the plural");
}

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
    if (a.flag("--svg")) {
        if (!a.values("kind").empty())
            throw cli::UsageError("show --svg draws the whole switch: it takes no kinds");
        return show_svg;
    }
    std::vector<Section> sections;
    if (a.values("kind").empty())
        sections = {Section::eeprom, Section::cpld, Section::thermal, Section::fan,
                    Section::psu,    Section::led,  Section::ports};
    for (const std::string &kind : a.values("kind"))
        if (const Section section = section_of_kind(kind);
            std::find(sections.begin(), sections.end(), section) == sections.end())
            sections.push_back(section);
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
