// vexa-platform: shows and manages a switch platform through its platform
// driver library, loaded as the platform-management core loads it (dlopen,
// then the exported interface by name), with the core's five functions
// served by the stand-in core. See vexa-platform(1).
#include "commands.hpp"

#include "cli.hpp"
#include "core_functions.hpp"
#include "driver.hpp"
#include "library_lookup.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#ifndef VEXA_VERSION
// Used when the build defines no version of its own.
#define VEXA_VERSION "0"
#endif

namespace
{

using vexa::host::exit_failure;
using vexa::host::exit_usage;

// Numbers stay strings here: the parser only stores them, and the code that converts them later
// can quote the user's own text in its usage message.
struct Options {
    std::string model, library, machine_conf = "/etc/machine.conf";
    bool json = false, metrics = false;
    std::string colour = "auto";
    std::vector<std::string> show_kinds;
    vexa::tool::ManageOptions manage;
    std::string interval = "10", count = "1";
    std::string fan, speed, led, mode, port, port_what, file;
    std::vector<std::string> port_args;
};

const char *const description =
    "Shows and manages a switch platform through its platform driver library, which it loads "
    "as the platform-management core does. Exit status: 0 ok, 1 the platform library reported "
    "a failure (or could not be loaded), 2 a usage error.";

// The command chosen, by the path of its (sub)command names.
std::string chosen(const CLI::App &app)
{
    std::string path;
    // Each turn steps down to the subcommand that was parsed and adds its name: "fan set 3 50%"
    // gives "fan set". With no subcommand the path stays empty and becomes "show".
    for (const CLI::App *sub = &app; !sub->get_subcommands().empty();) {
        sub = sub->get_subcommands().front();
        path += (path.empty() ? "" : " ") + sub->get_name();
    }
    return path.empty() ? "show" : path;
}

// Parses the command line, checks what the parser cannot, loads the library and runs its start-up,
// then picks the command by its path and shuts the runtime down again. The result is the exit
// status. Exceptions other than usage and platform errors pass through to main.
int run(int argc, char **argv)
{
    Options o;
    CLI::App app{description, "vexa-platform"};
    vexa::host::cli_conventions(app);
    app.set_version_flag("--version", VEXA_VERSION);
    // Lets the general options also follow the subcommand, as in "show --json". Subcommands take
    // this setting over when they are created, so it must come before the first add_subcommand.
    app.fallthrough();
    // None is allowed because show is the default; two at once are refused.
    app.require_subcommand(0, 1);
    auto *model = app.add_option("--model", o.model, "load the driver library of this switch model")
                      ->check(CLI::IsMember(vexa::host::known_models()));
    app.add_option("--library", o.library, "load this driver library")
        ->type_name("PATH")
        ->excludes(model);
    app.add_option("--machine-conf", o.machine_conf,
                   "ONIE's machine configuration, whose onie_platform line names the platform "
                   "when neither --model nor --library is given (default /etc/machine.conf)")
        ->type_name("FILE");
    // The option is kept in a variable so that --metrics can exclude it; asking for both is then a
    // usage error.
    auto *json = app.add_flag("--json", o.json, "write a JSON document (schema_version 1)");
    app.add_flag("--metrics", o.metrics,
                 "write Prometheus metrics (show and manage), for node_exporter's textfile "
                 "collector")
        ->excludes(json);
    app.add_option("--color", o.colour, "colour the text: auto (on a terminal), always, never")
        ->check(CLI::IsMember({"auto", "always", "never"}));

    // The kinds belong to this subcommand, so the word show cannot be left out when one is named:
    // "fan" alone selects the fan command.
    auto *show = app.add_subcommand(
        "show", "platform name, system EEPROM, CPLD versions, thermal sensors, fans, power "
                "supplies, LEDs and optical ports, or one kind of them (the default command)");
    show->add_option("kind", o.show_kinds, "only these kinds")
        ->check(CLI::IsMember({"thermal", "fan", "psu", "led", "ports", "eeprom"}));

    auto *manage = app.add_subcommand(
        "manage", "run the library's fan and LED management passes, as the core does");
    manage->add_option("--interval", o.interval, "seconds between passes (default 10)")
        ->type_name("S");
    manage->add_option("--count", o.count, "number of passes; 0 runs until interrupted (default 1)")
        ->type_name("N");
    manage->add_flag("--explain", o.manage.explain,
                     "tell for each pass the hottest sensor, the level chosen and why, and each "
                     "LED decision with the units that decided it");

    auto *fan = app.add_subcommand("fan", "fans");
    // A bare "fan" is refused by the parser, so the dispatch further down has no case for it. The
    // same holds for led, cpld and onie.
    fan->require_subcommand(1);
    auto *fan_set = fan->add_subcommand("set", "set a fan's speed in RPM, or in percent of its "
                                               "maximum with a trailing %");
    fan_set->add_option("fan", o.fan, "fan number")->type_name("N")->required();
    fan_set->add_option("speed", o.speed, "speed: RPM or PCT%")->type_name("RPM|PCT%")->required();

    auto *led = app.add_subcommand("led", "LEDs");
    led->require_subcommand(1);
    auto *led_set = led->add_subcommand(
        "set", "set an LED's mode: a state of the LED's own enumeration in the library "
               "(SOLID_GREEN, BLINKING_AMBER, ...) or an LED mode it can show (green, "
               "yellow-blinking, ...)");
    led_set->add_option("led", o.led, "LED number")->type_name("N")->required();
    led_set->add_option("mode", o.mode, "mode name")->type_name("MODE")->required();

    auto *port = app.add_subcommand(
        "port", "an optical port: its module's EEPROM (hexdump and identity), diagnostics page, "
                "or control signals (all, one, or one set)");
    port->add_option("port", o.port, "port number, from 0")->type_name("N")->required();
    port->add_option("what", o.port_what, "what to show or drive")
        ->check(CLI::IsMember({"eeprom", "dom", "control"}))
        ->required();
    // The parser takes up to two words here whatever the kind before them; that eeprom and dom
    // allow none is checked after parsing.
    port->add_option("control", o.port_args, "control name and value (for control)")
        ->type_name("[NAME [VALUE]]")
        ->expected(0, 2);

    auto *cpld = app.add_subcommand("cpld", "CPLDs");
    cpld->require_subcommand(1);
    cpld->add_subcommand("dump", "every named register of the three CPLDs");

    auto *onie = app.add_subcommand("onie", "ONIE TlvInfo EEPROM images");
    onie->require_subcommand(1);
    auto *onie_decode =
        onie->add_subcommand("decode", "decode an image file with the library's decoder (CRC-32 "
                                       "checked) and show it");
    onie_decode->add_option("file", o.file, "image file")->type_name("FILE")->required();

    auto *dump = app.add_subcommand(
        "dump", "write the whole platform state (what show reads, and the raw EEPROM bytes, CPLD "
                "registers, sensor and PMBus words and sysfs values) as one JSON document, which "
                "chassis-sim --from-dump replays");
    dump->add_option("file", o.file, "output file, - for standard output")
        ->type_name("FILE")
        ->required();
    app.add_subcommand("init", "run the start-up of every interface of the library, as the core "
                               "does once after loading it (LEDs to their start-up modes, "
                               "optical modules out of reset, ...)");
    app.footer("See vexa-platform(1).");

    // The program name is left out of the arguments. A status of zero or more ends the run here,
    // while a negative one means that parsing succeeded and the command should go on.
    if (const int status =
            vexa::host::cli_parse(app, std::vector<std::string>(argv + 1, argv + argc));
        status >= 0)
        return status;

    const std::string command = chosen(app);
    const auto usage = [](const std::string &what) {
        return vexa::host::usage_error("vexa-platform", what);
    };
    // --metrics is an option of the whole program, so the parser accepts it with any subcommand;
    // the limit can only be applied once the command is known.
    if (o.metrics && command != "show" && command != "manage")
        return usage("--metrics is for show and manage, not " + command);
    if (command == "manage") {
        try {
            // std::stod throws when there is no number at the start of the text or when it is out
            // of range; both end in the same usage message.
            o.manage.interval = std::stod(o.interval);
        } catch (const std::exception &) {
            return usage("--interval '" + o.interval + "': a number of seconds");
        }
        // Written as a negated range so that "nan", which std::stod accepts, is refused too: every
        // comparison with it is false.
        if (!(o.manage.interval >= 0 && o.manage.interval <= 86400))
            return usage("--interval '" + o.interval + "': 0 to 86400 seconds");
        try {
            // Zero is a valid count and means no limit. The error is caught on the spot because
            // the try block around the commands starts only after the library is loaded.
            o.manage.count = vexa::tool::parse_number(o.count, 0, 1000000000, "--count");
        } catch (const vexa::host::UsageError &e) {
            return usage(e.what());
        }
    }
    if (command == "port" && o.port_what != "control" && !o.port_args.empty())
        return usage("port " + o.port_what + " takes no further arguments");

    const vexa::host::LibraryLookup lookup =
        vexa::host::choose_library({o.model, o.library, o.machine_conf});
    // The usage checks come before the lookup, so a mistyped command line is reported as such even
    // on a machine without a library. From here on a problem is a failure, not a usage error.
    if (!lookup.choice) {
        std::fprintf(stderr, "vexa-platform: no driver library: %s\n", lookup.error.c_str());
        return exit_failure;
    }
    // Declared outside the try block below so that it outlives the Platform built on it and is
    // still there for the runtime's shutdown.
    vexa::host::Driver driver(lookup.choice->path);
    if (!driver.loaded()) {
        std::fprintf(
            stderr, "vexa-platform: cannot load %s (%s%s): %s\n", lookup.choice->path.c_str(),
            lookup.choice->how.c_str(),
            lookup.choice->tried.empty() ? "" : ("; looked for " + lookup.choice->tried).c_str(),
            driver.error().c_str());
        return exit_failure;
    }
    // Registered ahead of the start-up calls and cleared after the shutdown call, so the driver is
    // the active one during every call made in between.
    vexa::host::set_active_driver(&driver);
    // As the core does once after loading: the runtime's own start-up
    // (built-in datatypes such as %{mac}, the log handlers' lock), then the
    // modules' (their log objects).
    if (auto runtime_init = driver.function<void (*)()>("__hux_module_init__"))
        runtime_init();
    // Like the runtime's start-up, this is called only if the lookup gives a function.
    if (auto modules_init = driver.function<int (*)()>("hux_modules_init"))
        modules_init();

    // Starts as a failure, so a command path that matches no branch below does not end as success.
    int status = exit_failure;
    try {
        // Lives only inside the try block: it is gone before the runtime is shut down, whether the
        // command returns or throws.
        const vexa::tool::Platform platform(driver);
        vexa::tool::Context c{platform, vexa::tool::Format::text, {}};
        c.format = o.json      ? vexa::tool::Format::json
                   : o.metrics ? vexa::tool::Format::metrics
                               : vexa::tool::Format::text;
        const char *no_colour = std::getenv("NO_COLOR");
        // "always" wins over everything. "auto" needs a terminal and NO_COLOR unset or empty: with
        // NO_COLOR=1 on a terminal, auto gives plain text and always still gives colour.
        c.style.colour = o.colour == "always" || (o.colour == "auto" && isatty(STDOUT_FILENO) &&
                                                  (no_colour == nullptr || *no_colour == '\0'));
        if (command == "show") {
            std::vector<vexa::tool::Section> sections;
            // The full list also has cpld, which cannot be asked for as a kind. The results of
            // section_of are dereferenced unchecked here and below, so a name added to this list
            // or to the parser's kinds must be one it knows.
            if (o.show_kinds.empty())
                for (const char *s : {"eeprom", "cpld", "thermal", "fan", "psu", "led", "ports"})
                    sections.push_back(*vexa::tool::section_of(s));
            // Repeated kinds are dropped and the order of the command line is kept: "show psu fan
            // psu" gives psu, then fan.
            for (const std::string &kind : o.show_kinds)
                if (std::find(sections.begin(), sections.end(), *vexa::tool::section_of(kind)) ==
                    sections.end())
                    sections.push_back(*vexa::tool::section_of(kind));
            status = vexa::tool::show_command(c, sections);
        } else if (command == "manage") {
            status = vexa::tool::manage_command(c, o.manage);
        } else if (command == "fan set") {
            // The fan number and speed are passed on as typed; a UsageError about them is turned
            // into exit status 2 by the handler below.
            status = vexa::tool::fan_set_command(c, o.fan, o.speed);
        } else if (command == "led set") {
            status = vexa::tool::led_set_command(c, o.led, o.mode);
        } else if (command == "port") {
            status = vexa::tool::port_command(c, o.port, o.port_what, o.port_args);
        } else if (command == "cpld dump") {
            status = vexa::tool::cpld_dump_command(c);
        } else if (command == "onie decode") {
            status = vexa::tool::onie_decode_command(c, o.file);
        } else if (command == "dump") {
            status = vexa::tool::dump_command(c, o.file);
        } else if (command == "init") {
            status = vexa::tool::init_command(c);
        }
    } catch (const vexa::host::UsageError &e) {
        // Writes out what the command has printed so far, so that it comes before the error
        // message. The run then goes on to the shutdown below instead of returning here.
        std::fflush(stdout);
        status = usage(e.what());
    } catch (const vexa::tool::PlatformError &e) {
        std::fflush(stdout);
        vexa::tool::report_error(e.what());
        status = exit_failure;
    }
    std::fflush(stdout);
    // The command is over and its objects are destroyed, so no observer that refers to them may
    // remain when the shutdown runs library code.
    vexa::host::set_core_observer(nullptr);
    // The runtime's shutdown gives back what its start-up registered.
    if (auto runtime_denit = driver.function<void (*)()>("__hux_module_denit__"))
        runtime_denit();
    // The driver is a local of this function; without this the registered pointer would outlive
    // it.
    vexa::host::set_active_driver(nullptr);
    return status;
}

} // namespace

// Turns what run lets through into a message and a failure status. Memory exhaustion is caught
// first, being a kind of std::exception itself, and its message is a fixed text that needs no
// string to be built.
int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "vexa-platform: out of memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vexa-platform: %s\n", e.what());
    }
    return exit_failure;
}
