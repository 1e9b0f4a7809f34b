// The command line built on CLI11: the global options here, then each
// command of the list as a subcommand (a group's members under it) with its
// own options, read into the command's Arguments. The only source of the
// tool that includes the parser.
#include "command_line.hpp"

#include "cli/cli.hpp"
#include "library_lookup.hpp"

#include <deque>
#include <map>
#include <stdexcept>
#include <vector>

namespace vexa::tool
{

namespace
{

const char *const description =
    "Shows and manages a switch platform through its platform driver library, which it loads "
    "as the platform-management core does. Exit status: 0 ok, 1 the platform library reported "
    "a failure (or could not be loaded), 2 a usage error.";

// "show and manage": the commands that write metrics.
std::string metrics_commands()
{
    std::vector<std::string_view> paths;
    for (const Command *command : commands())
        if (command->takes_metrics)
            paths.push_back(command->path);
    std::string text;
    // The separator goes before each path but the first: a, b and c give "a, b and c", two paths
    // just "a and b".
    for (size_t i = 0; i < paths.size(); ++i) {
        if (i > 0)
            text += i + 1 == paths.size() ? " and " : ", ";
        text += paths[i];
    }
    return text;
}

// CLI11 keeps references to the fields of `line` and writes them during the parse, so `line` must
// outlive it; a field whose option is not given keeps its default.
void add_globals(CLI::App &app, CommandLine &line)
{
    // The model in any case, as the library's own names are taken ("A" is a).
    auto *model =
        app.add_option("-m,--model", line.model, "load the driver library of this switch model")
            ->transform(CLI::IsMember(host::known_models(), CLI::ignore_case));
    // excludes() takes the option object, so --model has to be added first; the same holds for
    // --json and --metrics below.
    app.add_option("--library", line.library, "load this driver library")
        ->type_name("PATH")
        ->excludes(model);
    app.add_option("--machine-conf", line.machine_conf,
                   "ONIE's machine configuration, whose onie_platform line names the platform "
                   "when neither --model nor --library is given (default: the file "
                   "VEXA_MACHINE_CONF names, which a virtual chassis sets, else "
                   "/etc/machine.conf)")
        ->type_name("FILE");
    auto *json = app.add_flag("-j,--json", line.json, "write a JSON document (schema_version 2)");
    app.add_flag("--metrics", line.metrics,
                 "write Prometheus metrics (" + metrics_commands() +
                     "), for node_exporter's textfile collector")
        ->excludes(json);
    app.add_option("--color", line.colour, "colour the text: auto (on a terminal), always, never")
        ->check(CLI::IsMember({"auto", "always", "never"}));
    app.add_option("--log-target", line.log_target,
                   "where messages go: auto (the journal when standard error is the journal's "
                   "stream, else the console), console (standard error), journal, syslog")
        ->type_name("WHERE")
        ->check(CLI::IsMember({"auto", "console", "journal", "syslog"}));
}

// The help's usage line names a positional list of a few values by its
// value names ("[NAME [VALUE]]"), where CLI11 would write the number it
// expects at least ("control(0x)").
class UsageFormatter : public CLI::Formatter
{
  public:
    // Copies the base formatter, so that widths and labels already set on it carry over.
    explicit UsageFormatter(const CLI::Formatter &base) : CLI::Formatter(base) {}
    std::string make_option_usage(const CLI::Option *option) const override
    {
        const std::string values = option->get_type_name();
        const int most = option->get_expected_max();
        // A type name "[NAME [VALUE]]" with at most 2 values is returned as it stands; a single
        // value, an unbounded list or a type name without the bracket goes to CLI11's own text.
        if (most > 1 && most < CLI::detail::expected_max_vector_size && !values.empty() &&
            values.front() == '[')
            return values;
        return CLI::Formatter::make_option_usage(option);
    }
};

// Binds one declared option to the slot member of its kind. CLI11 writes there only when it
// parses, so the slot must keep its address until then.
void add_argument(CLI::App &command, const Option &declared, Arguments::Slot &slot)
{
    // The comma makes CLI11 read both spellings as names of one option.
    const std::string name =
        (declared.short_name.empty() ? "" : std::string(declared.short_name) + ",") +
        std::string(declared.name);
    const std::string help(declared.help);
    CLI::Option *option = nullptr;
    switch (declared.kind) {
    case Option::Kind::value:
        option = command.add_option(name, slot.value, help);
        break;
    case Option::Kind::list:
        option = command.add_option(name, slot.values, help);
        break;
    case Option::Kind::flag:
        option = command.add_flag(name, slot.flag, help);
        break;
    }
    // Guarded because IsMember of an empty list would reject every value.
    if (!declared.choices.empty())
        option->check(CLI::IsMember(
            std::vector<std::string>(declared.choices.begin(), declared.choices.end())));
    if (!declared.type_name.empty())
        option->type_name(std::string(declared.type_name));
    if (declared.required)
        option->required();
    // A negative minimum keeps the count CLI11 takes from the bound type: one for a string, one or
    // more for a list.
    if (declared.min_values >= 0)
        option->expected(declared.min_values, declared.max_values);
}

} // namespace

// Turns the command list into CLI11 subcommands, parses, walks down to the subcommand given and
// has its prepare make line.run. The Arguments are local and end with this call, so the runner
// must not keep references to them.
int parse_command_line(int argc, char **argv, const char *version, CommandLine &line)
{
    CLI::App app{description, "vexa-platform"};
    cli::cli_conventions(app);
    // Subcommands copy their parent's formatter when they are added, so it is replaced before the
    // loop below, and after cli_conventions so that its settings are kept.
    if (const auto *base = dynamic_cast<const CLI::Formatter *>(app.get_formatter().get()))
        app.formatter(std::make_shared<UsageFormatter>(*base));
    app.set_version_flag("--version", version);
    // Lets a global option follow the command, as in "check --json". Subcommands inherit this too
    // when they are added.
    app.fallthrough();
    // No subcommand at all is accepted, for the default command.
    app.require_subcommand(0, 1);
    add_globals(app, line);

    // Each command's arguments, where the parser puts what it reads.
    struct Chosen {
        const Command *command = nullptr;
        const Arguments *arguments = nullptr;
    };
    // A deque, because emplace_back leaves its elements where they are: `chosen` holds pointers to
    // them, which a growing vector would break.
    std::deque<Arguments> arguments;
    std::map<std::string_view, CLI::App *> groups;
    std::map<const CLI::App *, Chosen> chosen;
    for (const Command *command : commands()) {
        // "fan set" is looked up under "fan" and added there as "set"; "check" has no space and
        // goes under the app. The group must already be in `groups`, so the order of the list
        // matters.
        const size_t space = command->path.rfind(' ');
        CLI::App *parent = &app;
        if (space != std::string_view::npos) {
            const auto group = groups.find(command->path.substr(0, space));
            if (group == groups.end())
                throw std::logic_error(std::string(command->path) + " comes before its group");
            parent = group->second;
        }
        CLI::App *sub = parent->add_subcommand(
            std::string(command->path.substr(space == std::string_view::npos ? 0 : space + 1)),
            std::string(command->help));
        // A command without prepare is a group: given alone it is a usage error.
        if (command->prepare == nullptr) {
            sub->require_subcommand(1);
            groups[command->path] = sub;
        }
        Arguments &a = arguments.emplace_back(command->options);
        for (size_t i = 0; i < command->options.size(); ++i)
            add_argument(*sub, command->options[i], a.slot(i));
        chosen[sub] = {command, &a};
        // The app itself stands for the default command when none is named. These Arguments are
        // bound to no option, so they hold just the declared fallbacks.
        if (command->is_default)
            chosen[&app] = {command, &arguments.emplace_back(command->options)};
    }
    app.footer("See vexa-platform(1).");

    const int parsed = cli::cli_parse(app, std::vector<std::string>(argv + 1, argv + argc));

    // The command chosen is the innermost subcommand given.
    const CLI::App *sub = &app;
    // At most one subcommand is parsed at each level, so front() is the one: app, "fan", "set".
    while (!sub->get_subcommands().empty())
        sub = sub->get_subcommands().front();
    if (parsed >= 0) {
        // A usage error of a command with statuses of its own ends with its.
        const auto it = chosen.find(sub);
        // A usage error after "check" thus ends with 3 instead of 2. The app is left out because
        // its entry is the default command, whose status must not apply when no command was named.
        return parsed == cli::exit_usage && sub != &app && it != chosen.end()
                   ? it->second.command->usage_status
                   : parsed;
    }
    // at() throws if no command was named and the list has no default.
    const Chosen &c = chosen.at(sub);
    if (c.command->prepare == nullptr)
        throw std::logic_error(std::string(c.command->path) + " ran without a subcommand");
    // Set before the lambda below is used, since the error document carries the command's name.
    line.command = std::string(c.command->path);
    line.uses_hardware = c.command->uses_hardware;
    // A document for a reader of standard output, the line for a person.
    const auto usage = [&line](const std::string &what) {
        if (line.json)
            emit(error_document(line.command, cli::exit_usage, what));
        return cli::usage_error("vexa-platform", what);
    };
    // Checked here because --metrics is a global option, which the parser accepts with any
    // command.
    if (line.metrics && !c.command->takes_metrics) {
        usage("--metrics is for " + metrics_commands() + ", not " + std::string(c.command->path));
        return c.command->usage_status;
    }
    line.unavailable = c.command->unavailable;
    try {
        // prepare checks what the parser cannot, such as the range of a number (parse_number); its
        // UsageError ends like one from the parser, with the command's own status.
        line.run = c.command->prepare(*c.arguments);
    } catch (const cli::UsageError &e) {
        usage(e.what());
        return c.command->usage_status;
    }
    return -1;
}

} // namespace vexa::tool
