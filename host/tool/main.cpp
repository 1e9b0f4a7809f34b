// vexa-platform: shows and manages a switch platform through its platform
// driver library, loaded as the platform-management core loads it (dlopen,
// then the exported interface by name), with the core's five functions
// served by the stand-in core. See vexa-platform(1).
#include "command_line.hpp"

#include "core_functions.hpp"
#include "driver.hpp"
#include "library_lookup.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#ifndef VEXA_VERSION
#define VEXA_VERSION "0"
#endif

namespace
{

using namespace vexa;
using cli::exit_failure;

// How the command writes: the format the options ask for, coloured text
// with --color always, or with auto on a terminal unless NO_COLOR is set.
tool::Context context(const tool::Platform &platform, const tool::CommandLine &line)
{
    const char *no_colour = std::getenv("NO_COLOR");
    return {platform,
            line.json      ? tool::Format::json
            : line.metrics ? tool::Format::metrics
                           : tool::Format::text,
            {.colour = line.colour == "always" || (line.colour == "auto" && isatty(STDOUT_FILENO) &&
                                                   (no_colour == nullptr || *no_colour == '\0'))}};
}

int run(int argc, char **argv)
{
    tool::CommandLine line;
    if (const int status = tool::parse_command_line(argc, argv, VEXA_VERSION, line); status >= 0)
        return status;

    const host::LibraryLookup lookup =
        host::choose_library({line.model, line.library, line.machine_conf});
    if (!lookup.choice) {
        std::fprintf(stderr, "vexa-platform: no driver library: %s\n", lookup.error.c_str());
        return exit_failure;
    }
    host::Driver driver(lookup.choice->path);
    if (!driver.loaded()) {
        std::fprintf(
            stderr, "vexa-platform: cannot load %s (%s%s): %s\n", lookup.choice->path.c_str(),
            lookup.choice->how.c_str(),
            lookup.choice->tried.empty() ? "" : ("; looked for " + lookup.choice->tried).c_str(),
            driver.error().c_str());
        return exit_failure;
    }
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
        status = line.run(context(platform, line));
    } catch (const cli::UsageError &e) {
        std::fflush(stdout);
        status = cli::usage_error("vexa-platform", e.what());
    } catch (const tool::PlatformError &e) {
        std::fflush(stdout);
        tool::report_error(e.what());
        status = exit_failure;
    }
    std::fflush(stdout);
    host::set_core_observer(nullptr);
    // The runtime's shutdown gives back what its start-up registered.
    if (auto runtime_denit = driver.function<void (*)()>("__hux_module_denit__"))
        runtime_denit();
    host::set_active_driver(nullptr);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    int status = exit_failure;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "vexa-platform: out of memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "vexa-platform: %s\n", e.what());
    }
    // What could not be written (a full disk, a closed descriptor) is a
    // failure, whatever wrote it: the help, a document, the library's text.
    return vexa::tool::finish_output(status);
}
