// chassis-sim: runs a program against a simulated switch.
//
//   chassis-sim --model a|b|bare | --from-dump FILE [--scenario FILE]
//               [--transactions FILE] [--transport relay|umockdev] -- COMMAND [ARGS...]
//
// The launcher owns the test bed and answers the I2C device nodes; the
// command runs as a child under umockdev's preload and sees /dev/i2c-N and
// /sys of the chosen model. With the relay transport (the default) the
// simulator's preload library in front of umockdev's carries each request
// on the nodes to the launcher in one round trip; with umockdev's, umockdev
// carries them. The test bed lies in TMPDIR, or in memory when TMPDIR is
// unset (test_bed_place.hpp); the command sees TMPDIR as it was.
// --from-dump builds the chassis from the raw state that "vexa-platform
// dump" recorded on a switch (see sim/dump.hpp). The exit status is the
// child's (128 + signal number when it was killed).
#include "sim/chassis.hpp"
#include "sim/dump.hpp"
#include "sim/scenario.hpp"

#include "cli.hpp"
#include "command.hpp"
#include "test_bed_place.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr const char *umockdev_preload = "libumockdev-preload.so.0";
constexpr const char *sim_preload = "libvexa-sim-preload.so";

volatile sig_atomic_t child_pid = 0;

void forward_signal(int sig)
{
    if (child_pid > 0)
        kill(child_pid, sig);
}

// The command's environment: the launcher's, with both preload libraries in
// front of LD_PRELOAD and TMPDIR as the user left it. What names another
// launcher's relay or hold (a chassis-sim run by a program under one) is
// left out: this launcher hands over its own.
std::vector<std::string> command_environment(const std::string &preload_path,
                                             const vexa::sim::TestBedPlace &place)
{
    std::string preload = umockdev_preload;
    if (!preload_path.empty())
        preload = preload_path + ":" + preload;
    if (const char *old = std::getenv("LD_PRELOAD"); old && *old)
        preload += std::string(":") + old;
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        std::string_view v(*e);
        if (v.starts_with("LD_PRELOAD=") || v.starts_with("VEXA_SIM_RELAY=") ||
            v.starts_with("VEXA_SIM_START_FD=") ||
            (place.tmpdir_changed() && v.starts_with("TMPDIR=")))
            continue;
        env.emplace_back(v);
    }
    env.push_back("LD_PRELOAD=" + preload);
    if (place.tmpdir_changed() && place.user_tmpdir())
        env.push_back("TMPDIR=" + *place.user_tmpdir());
    return env;
}

// The simulator's preload library lies beside the launcher.
std::string sim_preload_path()
{
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string dir(exe, static_cast<std::size_t>(n));
    dir.resize(dir.rfind('/') + 1);
    std::string path = dir + sim_preload;
    return ::access(path.c_str(), R_OK) == 0 ? path : std::string();
}

} // namespace

int main(int argc, char **argv)
{
    const vexa::host::SplitArguments split = vexa::host::split_at_separator(argc, argv);
    CLI::App app{"Runs COMMAND against a simulated switch: I2C buses behind /dev/i2c-N, the "
                 "sysfs trees the drivers read, a log of every bus transaction and faults set "
                 "from a scenario file. The exit status is COMMAND's (128 + signal when it was "
                 "killed; 2 for a usage, scenario or set-up error, before COMMAND runs).",
                 "chassis-sim"};
    vexa::host::cli_conventions(app);
    std::string model, scenario, transactions, from_dump;
    const char *env_transport = std::getenv("VEXA_SIM_TRANSPORT");
    std::string transport =
        env_transport && std::string(env_transport) == "umockdev" ? "umockdev" : "relay";
    app.add_option("--model", model, "the switch model, or a chassis without buses")
        ->check(CLI::IsMember({"a", "b", "bare"}));
    app.add_option("--from-dump", from_dump,
                   "build the chassis from a state recorded by 'vexa-platform dump' (the model "
                   "is the dump's)")
        ->type_name("FILE");
    app.add_option("--scenario", scenario, "apply a scenario file (JSON) to the chassis")
        ->type_name("FILE");
    app.add_option("--transactions", transactions,
                   "write every bus transaction to FILE, one JSON object a line")
        ->type_name("FILE");
    app.add_option("--transport", transport,
                   "how COMMAND reaches the chassis (default relay; VEXA_SIM_TRANSPORT=umockdev "
                   "chooses umockdev's)")
        ->check(CLI::IsMember({"relay", "umockdev"}));
    app.footer("Usage: chassis-sim --model a|b|bare | --from-dump FILE [OPTIONS] -- COMMAND "
               "[ARGS...]\nEverything after \"--\" is the command and its arguments.");
    if (const int status = vexa::host::cli_parse(app, split.own); status >= 0)
        return status;
    if (split.rest.empty())
        return vexa::host::usage_error("chassis-sim", "no command given (after \"--\")");

    std::optional<vexa::sim::DumpState> dump;
    if (!from_dump.empty()) {
        try {
            dump = vexa::sim::read_dump_file(from_dump);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "chassis-sim: %s\n", e.what());
            return 2;
        }
        if (!model.empty() && model != dump->model_name())
            return vexa::host::usage_error("chassis-sim", "--model " + model + " but " + from_dump +
                                                              " is a dump of model " +
                                                              dump->model_name());
        model = dump->model_name();
    }
    vexa::sim::Model m;
    if (model == "a")
        m = vexa::sim::Model::a;
    else if (model == "b")
        m = vexa::sim::Model::b;
    else if (model == "bare")
        m = vexa::sim::Model::bare;
    else
        return vexa::host::usage_error("chassis-sim",
                                       "--model a|b|bare or --from-dump FILE is required");
    std::string preload_path;
    if (transport == "relay") {
        preload_path = sim_preload_path();
        if (preload_path.empty()) {
            std::fprintf(stderr, "chassis-sim: %s is missing beside the launcher\n", sim_preload);
            return 2;
        }
    }

    FILE *log = nullptr;
    if (!transactions.empty()) {
        log = std::fopen(transactions.c_str(), "w");
        if (!log) {
            std::fprintf(stderr, "chassis-sim: cannot write '%s': %s\n", transactions.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }

    // The namespace of the switch temperature's file is the command's too:
    // it must be there before the command starts. The test bed's place is
    // in it (as root).
    const bool private_namespace = vexa::sim::Chassis::switch_temperature_available();
    vexa::sim::TestBedPlace place;
    if (const std::string error = place.choose(private_namespace); !error.empty()) {
        std::fprintf(stderr, "chassis-sim: %s\n", error.c_str());
        if (log)
            std::fclose(log);
        return 2;
    }
    // On the relay the command starts now and waits for the chassis.
    vexa::sim::Command command;
    const bool held = transport == "relay";
    bool started = false;
    if (held)
        started = command.start(split.rest, command_environment(preload_path, place), true);
    std::unique_ptr<vexa::sim::Chassis> chassis;
    std::string relay;
    try {
        vexa::sim::Chassis::set_require_preload(false);
        vexa::sim::Chassis::set_serve_umockdev(transport == "umockdev");
        chassis = vexa::sim::Chassis::make(m);
        if (dump)
            vexa::sim::apply_dump(*chassis, *dump);
        if (!scenario.empty())
            vexa::sim::apply_scenario_file(*chassis, scenario);
        if (held)
            relay = chassis->serve_relay();
    } catch (const std::exception &e) {
        command.abandon();
        std::fprintf(stderr, "chassis-sim: %s\n", e.what());
        if (log)
            std::fclose(log);
        chassis.reset();
        return 2;
    }
    // A long session must not grow without bound: the file has every transaction.
    chassis->set_log_limit(0);
    if (log)
        chassis->set_transaction_sink([log](const vexa::sim::Transaction &t) {
            std::fputs(vexa::sim::to_json_line(t).c_str(), log);
            std::fputc('\n', log);
            std::fflush(log);
        });

    if (held) {
        command.release({{"UMOCKDEV_DIR", chassis->root()}, {"VEXA_SIM_RELAY", relay}});
    } else {
        started = command.start(split.rest, command_environment(preload_path, place), false);
    }
    if (!started) {
        std::fprintf(stderr, "chassis-sim: %s\n", command.error().c_str());
        chassis->set_transaction_sink(nullptr);
        chassis.reset();
        if (log)
            std::fclose(log);
        return 127;
    }
    const pid_t child = command.pid();
    // The child gets the terminal's signals itself; a termination request to
    // the launcher is passed on to it. The launcher waits for it either way.
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGQUIT, SIG_IGN);
    child_pid = child;
    struct sigaction sa {
    };
    sa.sa_handler = forward_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Every transaction has reached the file once the sink is gone.
    chassis->set_transaction_sink(nullptr);
    if (log)
        std::fclose(log);
    int code = 1;
    if (WIFEXITED(status))
        code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        code = 128 + WTERMSIG(status);
    // The run is over: the test bed's files go, the rest with the process.
    vexa::sim::Chassis::exit_now(std::move(chassis), code,
                                 [&place](const std::string &root) { place.remove(root); });
}
