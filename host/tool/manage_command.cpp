// manage [--interval S] [--count N] [--explain]: passes one after another,
// each reported as it ends (text), or all together at the end (JSON,
// metrics). An interrupt or termination request ends the run after the
// pass under way.
#include "commands.hpp"
#include "manage.hpp"
#include "views.hpp"

#include <csignal>
#include <ctime>

namespace vexa::tool
{

namespace
{

constexpr Option manage_options[] = {
    {.name = "--interval",
     .help = "seconds between passes (default 10)",
     .type_name = "S",
     .fallback = "10"},
    {.name = "--count",
     .help = "number of passes; 0 runs until interrupted (default 1)",
     .type_name = "N",
     .fallback = "1"},
    {.name = "--explain",
     .help = "tell for each pass the hottest sensor, the level chosen and why, and each LED "
             "decision with the units that decided it",
     .kind = Option::Kind::flag},
};

struct ManageOptions {
    double interval = 10;
    long count = 1; // 0: until interrupted
    bool explain = false;
};

volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int)
{
    stop_requested = 1;
}

// Sleeps up to `seconds`, less when a stop is requested.
void pause_for(double seconds)
{
    const double step = 0.1;
    for (double slept = 0; slept < seconds && !stop_requested; slept += step) {
        const double now = seconds - slept < step ? seconds - slept : step;
        timespec ts{static_cast<time_t>(now),
                    static_cast<long>((now - static_cast<long>(now)) * 1e9)};
        nanosleep(&ts, nullptr);
    }
}

int manage(const Context &c, const ManageOptions &options)
{
    stop_requested = 0;
    struct sigaction sa {
    };
    sa.sa_handler = request_stop;
    sigemptyset(&sa.sa_mask);
    struct sigaction old_int {
    }, old_term{};
    sigaction(SIGINT, &sa, &old_int);
    sigaction(SIGTERM, &sa, &old_term);

    // In a text explanation the library's messages are part of it; else they
    // go to standard error as the library writes them.
    LogCapture log(c.platform, !(c.format == Format::text && options.explain));
    Manager manager(c.platform);
    nlohmann::json passes = nlohmann::json::array();
    Metrics metrics;
    int failures = 0;
    for (long n = 0; options.count == 0 || n < options.count; ++n) {
        if (n > 0)
            pause_for(options.interval);
        if (stop_requested)
            break;
        const PassExplanation e = manager.run_pass(log);
        failures += e.fans_result < 0 || e.leds_result < 0;
        if (c.format == Format::json) {
            passes.push_back(pass_json(manager, e));
        } else if (c.format == Format::metrics) {
            metrics = Metrics{};
            pass_metrics(manager, e, metrics);
        } else {
            emit(options.explain
                     ? pass_explanation(manager, e, c.style) + (options.count == n + 1 ? "" : "\n")
                     : pass_summary(manager, e));
        }
        if (e.fans_result < 0 || e.leds_result < 0)
            report_error("pass " + std::to_string(e.number) +
                         ": a management pass reported a failure (fans " +
                         status_name(e.fans_result) + ", LEDs " + status_name(e.leds_result) + ")");
        // Output that cannot be written ends the run (the status says so).
        if (output_failed())
            break;
    }
    if (c.format == Format::json) {
        nlohmann::json doc = document("manage");
        doc["platform"] = nlohmann::json{{"name", c.platform.name()},
                                         {"library", c.platform.driver().path()},
                                         {"interface_version", c.platform.interface_version()}};
        doc["passes"] = passes;
        emit(json_text(doc));
    } else if (c.format == Format::metrics) {
        emit(metrics.text());
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGTERM, &old_term, nullptr);
    return failures ? cli::exit_failure : cli::exit_ok;
}

Runner prepare_manage(const Arguments &a)
{
    ManageOptions o;
    const std::string &interval = a.value("--interval");
    try {
        o.interval = std::stod(interval);
    } catch (const std::exception &) {
        throw cli::UsageError("--interval '" + interval + "': a number of seconds");
    }
    if (!(o.interval >= 0 && o.interval <= 86400))
        throw cli::UsageError("--interval '" + interval + "': 0 to 86400 seconds");
    o.count = parse_number(a.value("--count"), 0, 1000000000, "--count");
    o.explain = a.flag("--explain");
    return [o](const Context &c) { return manage(c, o); };
}

} // namespace

extern const Command manage_command{
    .path = "manage",
    .help = "run the library's fan and LED management passes, as the core does",
    .options = manage_options,
    .prepare = prepare_manage,
    .takes_metrics = true,
};

} // namespace vexa::tool
