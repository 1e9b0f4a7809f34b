// show [KIND]: what the platform reads, as text, JSON or metrics.
#include "commands.hpp"
#include "views.hpp"

#include "cli.hpp"

namespace vexa::tool
{

// Takes one snapshot and renders it in the chosen format, so the output and the exit code rest on
// the same readings. Whatever could be read is printed first, and a single failed read is enough
// for the failure code.
int show_command(const Context &c, const std::vector<Section> &sections)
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
    return failed.empty() ? host::exit_ok : host::exit_failure;
}

} // namespace vexa::tool
