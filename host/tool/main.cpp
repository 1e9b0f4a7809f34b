// vexa-platform: shows and manages a switch platform through its platform
// driver library, loaded as the platform-management core loads it (dlopen,
// then the exported interface by name), with the core's five functions
// served by the stand-in core. See vexa-platform(1).
#include "command_line.hpp"
#include "log_capture.hpp"
#include "log_output.hpp"

#include "core_functions.hpp"
#include "driver.hpp"
#include "hardware_check.hpp"
#include "library_lookup.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#ifndef VEXA_VERSION
// Used when the build defines no version of its own.
#define VEXA_VERSION "0"
#endif

namespace
{

using namespace vexa;
using cli::exit_failure;

tool::Format format_of(const tool::CommandLine &line)
{
    return line.json      ? tool::Format::json
           : line.metrics ? tool::Format::metrics
                          : tool::Format::text;
}

// How the command writes: the format the options ask for, coloured text
// with --color always, or with auto on a terminal unless NO_COLOR is set.
tool::Context context(const tool::Platform &platform, const tool::CommandLine &line)
{
    const char *no_colour = std::getenv("NO_COLOR");
    return {platform,
            format_of(line),
            {.colour = line.colour == "always" || (line.colour == "auto" && isatty(STDOUT_FILENO) &&
                                                   (no_colour == nullptr || *no_colour == '\0'))}};
}

// The platform cannot be read at all: said, and the command's status for
// it (check's UNKNOWN), else 1.
int unavailable(const tool::CommandLine &line, const std::string &why)
{
    tool::report_error(why);
    return line.unavailable ? line.unavailable(why, format_of(line)) : exit_failure;
}

// The library of the command line, loaded; null, with `why` saying what
// failed, when none can be.
std::unique_ptr<host::Driver> load_library(const tool::CommandLine &line, std::string &why)
{
    const host::LibraryLookup lookup = host::choose_library({.model = line.model,
                                                             .library = line.library,
                                                             .machine_conf = line.machine_conf,
                                                             .any_library = !line.uses_hardware});
    if (!lookup.choice) {
        why = "no driver library: " + lookup.error;
        return nullptr;
    }
    std::vector<host::LibraryChoice> choices{*lookup.choice};
    choices.insert(choices.end(), lookup.alternatives.begin(), lookup.alternatives.end());
    for (const host::LibraryChoice &choice : choices) {
        auto driver = std::make_unique<host::Driver>(choice.path);
        if (driver->loaded())
            return driver;
        why += (why.empty() ? "" : "; ") +
               ("cannot load " + choice.path + " (" + choice.how +
                (choice.tried.empty() ? std::string() : "; looked for " + choice.tried) +
                "): " + driver->error());
    }
    return nullptr;
}

// Loads the library and runs the command; the exit status.
int run_command(const tool::CommandLine &line)
{
    std::string why;
    const std::unique_ptr<host::Driver> loaded = load_library(line, why);
    if (!loaded)
        return unavailable(line, why);
    host::Driver &driver = *loaded;
    host::set_active_driver(&driver);
    // As the core does once after loading: the runtime's own start-up
    // (built-in datatypes such as %{mac}, the log handlers' lock), then the
    // modules' (their log objects).
    if (auto runtime_init = driver.function<void (*)()>("__hux_module_init__"))
        runtime_init();
    if (auto modules_init = driver.function<int (*)()>("hux_modules_init"))
        modules_init();

    int status = exit_failure;
    try {
        const tool::Platform platform(driver);
        // The library's messages go where the tool's go, each with its
        // severity, for the whole run.
        const tool::LogCapture library_log(platform, true, false);
        // Where no switch answers, that is said once, before the library
        // is asked for anything (which would report each read failed).
        const std::string missing =
            line.uses_hardware ? tool::missing_hardware(platform) : std::string();
        status = missing.empty() ? line.run(context(platform, line)) : unavailable(line, missing);
    } catch (const cli::UsageError &e) {
        std::fflush(stdout);
        if (line.json && !tool::document_emitted())
            tool::emit(tool::error_document(line.command, cli::exit_usage, e.what()));
        status = cli::usage_error("vexa-platform", e.what());
    } catch (const tool::PlatformError &e) {
        std::fflush(stdout);
        status = unavailable(line, e.what());
    }
    std::fflush(stdout);
    host::set_core_observer(nullptr);
    // The runtime's shutdown gives back what its start-up registered.
    if (auto runtime_denit = driver.function<void (*)()>("__hux_module_denit__"))
        runtime_denit();
    host::set_active_driver(nullptr);
    return status;
}

int run(int argc, char **argv)
{
    tool::CommandLine line;
    if (const int status = tool::parse_command_line(argc, argv, VEXA_VERSION, line); status >= 0)
        return status;
    tool::set_log_target(*tool::log_target_named(line.log_target));
    const int status = run_command(line);
    // A reader of standard output gets a document whatever happened.
    if (line.json && status != 0 && !tool::document_emitted())
        tool::emit(tool::error_document(line.command, status, tool::reported_errors()));
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    int status = exit_failure;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc &) {
        tool::log_message(tool::Severity::critical, "out of memory");
    } catch (const std::exception &e) {
        tool::log_message(tool::Severity::error, e.what());
    }
    // What could not be written (a full disk, a closed descriptor) is a
    // failure, whatever wrote it: the help, a document, the library's text.
    return vexa::tool::finish_output(status);
}
