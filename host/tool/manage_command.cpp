// manage [--interval S] [--count N] [--explain] [--metrics-file PATH]
// [--svg-file FILE] [--leave-fans]: the library's management passes one
// after another, as the core runs them; with --count 0, the
// platform-management service of the switch (vexa-platform.service).
//
// Each pass is reported as it ends (text), or all together at the end (JSON,
// metrics); --metrics-file rewrites a metrics file after every pass with
// what show reads and what the pass did, --svg-file the switch's picture
// (front_panel.hpp). A run of many passes says a
// problem (a read the library reports failed, a file it cannot write, a
// warning the library logs in every pass) when it begins and when it ends,
// not in every pass (problem_log.hpp). Under systemd it tells the service
// manager when it is ready, that it is alive, and when it stops
// (service_manager.hpp).
//
// SIGTERM or SIGINT ends the run after the pass under way, and every fan is
// then set to its full speed, as lm-sensors' fancontrol leaves the fans when
// it exits: nothing adjusts them to the temperatures any more. --leave-fans
// leaves them as the last pass set them. SIGHUP finds nothing to re-read
// (every setting is on the command line), says so and the run goes on.
#include "atomic_file.hpp"
#include "commands.hpp"
#include "front_panel.hpp"
#include "hardware_lock.hpp"
#include "log_output.hpp"
#include "manage.hpp"
#include "problem_log.hpp"
#include "service_manager.hpp"
#include "views.hpp"

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <ctime>

namespace vexa::tool
{

namespace
{

// --svg-file not given: a value no command line can hold (an argument ends
// at its first NUL), so that an empty file name is told from no option.
constexpr std::string_view no_picture{"\0", 1};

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
    {.name = "--metrics-file",
     .help = "rewrite this file with the metrics of every pass, atomically, for "
             "node_exporter's textfile collector",
     .type_name = "PATH"},
    {.name = "--svg-file",
     .help = "after every pass, replace FILE with the switch's picture (as show --svg draws it)",
     .type_name = "FILE",
     .fallback = no_picture},
    {.name = "--leave-fans",
     .help = "when stopped by SIGTERM or SIGINT, leave the fans as the last pass set them "
             "(default: every fan to full speed)",
     .kind = Option::Kind::flag},
};

struct ManageOptions {
    double interval = 10;
    long count = 1; // 0: until interrupted
    bool explain = false;
    std::string svg_file; // empty: no picture
    std::string metrics_file;
    bool leave_fans = false;
};

volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t hangup = 0;

void on_stop(int signal)
{
    stop_signal = signal;
}

void on_hangup(int)
{
    hangup = 1;
}

// SIGINT and SIGTERM stop the run, SIGHUP is noted, for the run's lifetime.
class Signals
{
  public:
    Signals()
    {
        stop_signal = 0;
        hangup = 0;
        install(SIGINT, on_stop, old_int_);
        install(SIGTERM, on_stop, old_term_);
        install(SIGHUP, on_hangup, old_hup_);
    }
    ~Signals()
    {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGTERM, &old_term_, nullptr);
        sigaction(SIGHUP, &old_hup_, nullptr);
    }
    Signals(const Signals &) = delete;
    Signals &operator=(const Signals &) = delete;

  private:
    static void install(int signal, void (*handler)(int), struct sigaction &old)
    {
        struct sigaction sa {
        };
        sa.sa_handler = handler;
        sigemptyset(&sa.sa_mask);
        sigaction(signal, &sa, &old);
    }
    struct sigaction old_int_ {
    }, old_term_{}, old_hup_{};
};

void note_hangup()
{
    if (!hangup)
        return;
    hangup = 0;
    log_message(Severity::info, "SIGHUP: nothing to re-read; the interval, the metrics file and "
                                "the library are the command line's (restart to change them)");
}

// Waits up to `seconds`, less when a stop is requested, keeping the service
// manager's watchdog content.
void pause_for(double seconds, ServiceManager &service)
{
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::duration_cast<clock::duration>(
                                        std::chrono::duration<double>(seconds));
    for (auto now = clock::now(); now < end && !stop_signal; now = clock::now()) {
        const auto step = std::min<clock::duration>(end - now, std::chrono::milliseconds(100));
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(step).count();
        timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
        nanosleep(&ts, nullptr);
        service.waiting();
        note_hangup();
    }
}

// What the metrics of a pass read, beside the pass: what show reads but the
// system EEPROM, whose fields are no readings.
const std::vector<Section> metrics_sections{Section::cpld, Section::thermal, Section::fan,
                                            Section::psu,  Section::led,     Section::ports};

// The library's messages, passed on: a warning or error that the pass before
// logged too is not said again until it stops and comes back.
void pass_on(const std::vector<LogMessage> &messages, ProblemLog &problems)
{
    for (const LogMessage &m : messages) {
        if (severity_of_flag(m.flag_value) > Severity::warning) {
            log_library_line(m.flag_value, m.line);
            continue;
        }
        problems.note(
            "library: " + m.text, m.text, [&] { log_library_line(m.flag_value, m.line); },
            "the library no longer reports: " + m.text);
    }
}

// Every fan the library reads as present to the speed its configuration
// gives as the maximum, under the switch's hardware lock. Returns whether
// every fan took it.
bool fans_to_full_speed(const Platform &p)
{
    const HardwareLock lock(p);
    const Snapshot s = take_snapshot(p, {Section::fan});
    std::vector<std::pair<oid, std::pair<int, int>>> sets;
    bool ok = true;
    for (const FanView &f : s.fans) {
        if (unit_state(f.status, f.record.status) == "absent")
            continue;
        const std::string name = "fan " + std::to_string(OID_NUMBER_GET(f.id)) + " (" +
                                 printable(description_of(f.record.hdr)) + ")";
        if (!f.max_rpm) {
            log_message(Severity::error, name + ": the library gives no maximum speed to set");
            ok = false;
            continue;
        }
        const int rv = p.fan_rpm_set(f.id, *f.max_rpm);
        sets.push_back({f.id, {*f.max_rpm, rv}});
        if (rv < 0) {
            log_message(Severity::error, name + ": setting its full speed of " +
                                             std::to_string(*f.max_rpm) +
                                             " RPM failed: " + status_text(rv));
            ok = false;
        }
    }
    log_message(Severity::info, "every fan to full speed: " + fan_sets_text(sets));
    return ok;
}

int manage(const Context &c, const ManageOptions &options)
{
    if (c.format == Format::metrics && options.count == 0)
        throw cli::UsageError("--metrics writes the last pass's metrics when the run ends, which "
                              "--count 0 does not: --metrics-file PATH rewrites a file after "
                              "every pass");
    const Signals signals;
    ServiceManager service;
    // A text explanation shows the library's messages of each pass; else
    // they are passed on, each once while it lasts.
    const bool explained = c.format == Format::text && options.explain;
    LogCapture log(c.platform, false);
    Manager manager(c.platform);
    for (const LogMessage &m : log.take()) // of reading the LEDs' names
        log_library_line(m.flag_value, m.line);
    ProblemLog problems;
    const bool with_metrics = c.format == Format::metrics || !options.metrics_file.empty();
    nlohmann::json passes = nlohmann::json::array();
    std::string metrics_text;
    int failures = 0;
    for (long n = 0; options.count == 0 || n < options.count; ++n) {
        if (n > 0)
            pause_for(options.interval, service);
        if (stop_signal)
            break;
        const PassExplanation e = manager.run_pass(log);
        bool failed = e.fans_result < 0 || e.leds_result < 0;
        if (failed)
            problems.note("management pass", Severity::warning,
                          "a management pass reported a failure (fans " +
                              status_name(e.fans_result) + ", LEDs " + status_name(e.leds_result) +
                              ")",
                          "the management passes succeed again");
        if (with_metrics) {
            const Snapshot s = take_snapshot(c.platform, metrics_sections);
            Metrics metrics;
            show_metrics(s, metrics);
            pass_metrics(manager, e, metrics);
            metrics_text = metrics.text();
            for (const Snapshot::FailedRead &f : s.failed_read_list())
                problems.note(f.what, Severity::warning, f.what + ": " + status_text(f.status),
                              f.what + ": read again");
            failed = failed || s.failures() > 0;
        }
        if (!explained)
            pass_on(e.messages, problems);
        pass_on(log.take(), problems); // those of the metrics' reads
        if (!options.metrics_file.empty()) {
            const std::string error = write_file_atomically(options.metrics_file, metrics_text);
            if (!error.empty()) {
                problems.note("metrics file", Severity::warning, "metrics not written: " + error,
                              options.metrics_file + ": written again");
                failed = true;
            }
        }
        if (!options.svg_file.empty())
            if (const std::string error = write_panel_file(c.platform, options.svg_file);
                !error.empty()) {
                problems.note("picture file", Severity::warning,
                              "the picture not written: " + error,
                              options.svg_file + ": written again");
                failed = true;
            }
        failures += failed;
        if (c.format == Format::json)
            passes.push_back(pass_json(manager, e));
        else if (c.format == Format::text)
            emit(explained
                     ? pass_explanation(manager, e, c.style) + (options.count == n + 1 ? "" : "\n")
                     : pass_summary(manager, e));
        problems.pass_done();
        std::string status = pass_summary(manager, e);
        status = status.substr(0, status.find(';'));
        if (n == 0)
            service.ready(status);
        service.pass_done(status);
        note_hangup();
        // Output that cannot be written ends the run (the status says so).
        if (output_failed())
            break;
    }
    bool stopped_well = true;
    if (stop_signal) {
        const std::string why = stop_signal == SIGINT ? "SIGINT" : "SIGTERM";
        service.stopping("stopping on " + why);
        if (options.leave_fans)
            log_message(Severity::info,
                        "stopping on " + why + ": the fans left as the last pass set them");
        else
            stopped_well = fans_to_full_speed(c.platform);
        pass_on(log.take(), problems);
    }
    if (c.format == Format::json) {
        nlohmann::json doc = document("manage");
        doc["platform"] = nlohmann::json{{"name", c.platform.name()},
                                         {"library", c.platform.driver().path()},
                                         {"interface_version", c.platform.interface_version()}};
        doc["passes"] = passes;
        emit(json_text(doc));
    } else if (c.format == Format::metrics) {
        emit(metrics_text);
    }
    // A run that was stopped has said its problems as they came; its status
    // is that of stopping.
    if (stop_signal)
        return stopped_well ? cli::exit_ok : cli::exit_failure;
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
    o.leave_fans = a.flag("--leave-fans");
    o.metrics_file = a.value("--metrics-file");
    struct stat st {
    };
    const std::string &file = o.metrics_file;
    if (!file.empty() &&
        (file.back() == '/' || (stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))))
        throw cli::UsageError("--metrics-file '" + file + "': not a regular file");
    if (const std::string &picture = a.value("--svg-file"); picture != no_picture) {
        if (picture.empty())
            throw cli::UsageError("--svg-file: an empty file name");
        o.svg_file = picture;
    }
    return [o](const Context &c) { return manage(c, o); };
}

} // namespace

extern const Command manage_command{
    .path = "manage",
    .help = "run the library's fan and LED management passes, as the core does; with --count 0 "
            "the switch's platform-management service",
    .options = manage_options,
    .prepare = prepare_manage,
    .takes_metrics = true,
};

} // namespace vexa::tool
