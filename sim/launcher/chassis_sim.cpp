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
// carries them (the simulator's library in front only takes the opens of
// /dev paths one at a time, which umockdev's needs). The test bed lies in
// TMPDIR, or in memory when TMPDIR is unset (test_bed_place.hpp); the
// command sees TMPDIR as it was. --from-dump builds the chassis from the
// raw state that "vexa-platform dump" recorded on a switch (see
// sim/dump.hpp). The command finds the chassis's platform as a program on a
// switch finds it in ONIE's /etc/machine.conf: in the test bed's
// machine.conf, which VEXA_MACHINE_CONF names. The command and what it runs
// share a System V IPC namespace of the launcher's own
// (wrapper/ipc_namespace.h): the switch's hardware lock of the programs on
// this chassis is theirs alone. The exit status is the child's (128 + signal
// number when it was killed); 2 for a usage, scenario or set-up error, before
// the command runs; 127 when the command cannot be started.
#include "sim/chassis.hpp"
#include "sim/dump.hpp"
#include "sim/scenario.hpp"

#include "cli/cli.hpp"
#include "launcher/command.hpp"
#include "launcher/test_bed_place.hpp"
#include "models/models.hpp"
#include "preload/vexa_sim_preload.h"
#include "wrapper/ipc_namespace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

using namespace vexa::sim;

constexpr const char *program = "chassis-sim";
constexpr const char *umockdev_preload = "libumockdev-preload.so.0";
constexpr const char *sim_preload = "libvexa-sim-preload.so";
constexpr int exit_setup = 2;
constexpr int exit_not_started = 127;

struct Options {
    std::string model, scenario, transactions, from_dump, transport;
    std::vector<std::string> command;
    bool relay() const { return transport == "relay"; }
};

// A set-up error: the launcher ends with status 2 before the command runs.
class SetupError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The options, or the status to end with (help, usage error).
std::optional<int> parse(int argc, char **argv, Options &o)
{
    const vexa::cli::SplitArguments split = vexa::cli::split_at_separator(argc, argv);
    CLI::App app{"Runs COMMAND against a simulated switch: I2C buses behind /dev/i2c-N, the "
                 "sysfs trees the drivers read, a log of every bus transaction and faults set "
                 "from a scenario file. The exit status is COMMAND's (128 + signal when it was "
                 "killed; 2 for a usage, scenario or set-up error, before COMMAND runs).",
                 program};
    vexa::cli::cli_conventions(app);
    const char *env_transport = std::getenv("VEXA_SIM_TRANSPORT");
    o.transport = env_transport && std::string(env_transport) == "umockdev" ? "umockdev" : "relay";
    std::vector<std::string> models;
    for (const models::Row &row : models::all())
        models.push_back(row.name);
    std::string model_choice;
    for (const std::string &name : models)
        model_choice += (model_choice.empty() ? "" : "|") + name;
    app.add_option("--model", o.model, "the switch model, or a chassis without buses")
        ->check(CLI::IsMember(models));
    app.add_option("--from-dump", o.from_dump,
                   "build the chassis from a state recorded by 'vexa-platform dump' (the model "
                   "is the dump's)")
        ->type_name("FILE");
    app.add_option("--scenario", o.scenario, "apply a scenario file (JSON) to the chassis")
        ->type_name("FILE");
    app.add_option("--transactions", o.transactions,
                   "write every bus transaction to FILE, one JSON object a line")
        ->type_name("FILE");
    app.add_option("--transport", o.transport,
                   "how COMMAND reaches the chassis (default relay; VEXA_SIM_TRANSPORT=umockdev "
                   "chooses umockdev's)")
        ->check(CLI::IsMember({"relay", "umockdev"}));
    app.footer("Usage: chassis-sim --model " + model_choice +
               " | --from-dump FILE [OPTIONS] -- COMMAND [ARGS...]\nEverything after \"--\" is "
               "the command and its arguments.");
    if (const int status = vexa::cli::cli_parse(app, split.own); status >= 0)
        return status;
    if (split.rest.empty())
        return vexa::cli::usage_error(program, "no command given (after \"--\")");
    o.command = split.rest;
    return std::nullopt;
}

// The model to build: --model's, or the dump's (which --model must agree with).
const models::Row &chosen_model(const Options &o, const std::optional<DumpState> &dump)
{
    std::string name = o.model;
    if (dump) {
        if (!name.empty() && name != dump->model_name())
            throw vexa::cli::UsageError("--model " + name + " but " + o.from_dump +
                                        " is a dump of model " + dump->model_name());
        name = dump->model_name();
    }
    const models::Row *row = models::named(name);
    if (row == nullptr)
        throw vexa::cli::UsageError("--model " + models::names() +
                                    " or --from-dump FILE is required");
    return *row;
}

// The simulator's preload library, beside the launcher: the relay needs it;
// umockdev's transport has it in front of umockdev's when it is there.
std::string sim_preload_path(bool required)
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path;
    if (n > 0) {
        path.assign(exe, static_cast<std::size_t>(n));
        path.resize(path.rfind('/') + 1);
        path += sim_preload;
    }
    if (n > 0 && ::access(path.c_str(), R_OK) == 0)
        return path;
    if (required)
        throw SetupError(std::string(sim_preload) + " is missing beside the launcher");
    return {};
}

// The command's environment: the launcher's, with both preload libraries in
// front of LD_PRELOAD and TMPDIR as the user left it. What names another
// launcher's relay, hold or machine configuration (a chassis-sim run by a
// program under one) is left out: this launcher hands over its own.
std::vector<std::string> command_environment(const std::string &preload_path,
                                             const TestBedPlace &place)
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
            v.starts_with("VEXA_SIM_START_FD=") || v.starts_with(VEXA_SIM_MACHINE_CONF_ENV "=") ||
            (place.tmpdir_changed() && v.starts_with("TMPDIR=")))
            continue;
        env.emplace_back(v);
    }
    env.push_back("LD_PRELOAD=" + preload);
    if (place.tmpdir_changed() && place.user_tmpdir())
        env.push_back("TMPDIR=" + *place.user_tmpdir());
    return env;
}

// The --transactions file: every transaction a line, as it happens.
class TransactionsFile
{
  public:
    explicit TransactionsFile(std::string path) : path_(std::move(path))
    {
        if (path_.empty())
            return;
        // Not the command's: a launcher started with its standard output
        // closed would otherwise hand the file to the command as its own.
        file_.reset(std::fopen(path_.c_str(), "we"));
        if (!file_)
            throw SetupError("cannot write '" + path_ + "': " + std::strerror(errno));
    }

    // From now on every transaction of the chassis goes to the file.
    void follow(Chassis &chassis)
    {
        // A long session must not grow without bound: the file has every transaction.
        chassis.set_log_limit(0);
        if (file_)
            chassis.set_transaction_sink([this](const Transaction &t) { write(t); });
    }

    // Closes the file once the chassis has no sink any more; says so when
    // not every line reached it.
    void close()
    {
        if (!file_)
            return;
        if (std::fclose(file_.release()) != 0 && error_ == 0)
            error_ = errno;
        if (error_ != 0)
            std::fprintf(stderr, "%s: the transactions file '%s' is incomplete: %s\n", program,
                         path_.c_str(), std::strerror(error_));
    }

  private:
    void write(const Transaction &t)
    {
        FILE *f = file_.get();
        if ((std::fputs(to_json_line(t).c_str(), f) < 0 || std::fputc('\n', f) == EOF ||
             std::fflush(f) != 0) &&
            error_ == 0)
            error_ = errno;
    }

    struct Closer {
        void operator()(FILE *f) const { std::fclose(f); }
    };
    std::string path_;
    std::unique_ptr<FILE, Closer> file_;
    int error_ = 0;
};

// The chassis of the model, with the dump's state and the scenario on it.
std::unique_ptr<Chassis> build_chassis(const Options &o, const models::Row &model,
                                       const std::optional<DumpState> &dump)
{
    Chassis::set_require_preload(false);
    Chassis::set_serve_umockdev(!o.relay());
    std::unique_ptr<Chassis> chassis = Chassis::make(model.model);
    if (dump)
        apply_dump(*chassis, *dump);
    if (!o.scenario.empty())
        apply_scenario_file(*chassis, o.scenario);
    return chassis;
}

// The chassis's machine configuration in its test bed, as ONIE leaves one
// on a switch: its platform on the onie_platform line. Its path, or empty
// for the bare chassis, which has no platform.
std::string write_machine_conf(const Chassis &chassis, const models::Row &model)
{
    if (model.platform == nullptr)
        return {};
    const std::string path = chassis.root() + "/machine.conf";
    const std::string text = "# the machine configuration of a virtual chassis (chassis-sim)\n"
                             "onie_platform=" +
                             std::string(model.platform) + "\n";
    std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "w"), std::fclose);
    if (!file || std::fputs(text.c_str(), file.get()) < 0 || std::fclose(file.release()) != 0)
        throw SetupError("cannot write " + path + ": " + std::strerror(errno));
    return path;
}

// Without root there is no switch temperature file: the command's drivers
// report the sensor absent, and a user at a terminal is told why, once. (A
// program that reads the launcher's standard error gets the command's
// messages alone.)
void tell_missing_switch_temperature(const models::Row &model)
{
    if (::isatty(STDERR_FILENO) != 1)
        return;
    const bool has_sensor = model.layout != nullptr &&
                            std::any_of(model.layout->thermals.begin(),
                                        model.layout->thermals.end(), [](const layout::Thermal &t) {
                                            return t.source == layout::Source::switch_asic;
                                        });
    if (has_sensor && !Chassis::switch_temperature_available())
        std::fprintf(stderr, "%s: the switch temperature reads as absent: %s\n", program,
                     Chassis::switch_temperature_unavailable_reason().c_str());
}

volatile sig_atomic_t child_pid = 0;

void forward_signal(int sig)
{
    if (child_pid > 0)
        kill(child_pid, sig);
}

// Waits for the command; its exit status, or 128 + the signal that ended it.
// The child gets the terminal's signals itself; a termination request to the
// launcher is passed on to it.
int wait_for(pid_t child)
{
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
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

// Builds the chassis, runs the command on it and ends with its status;
// returns the status to end with when the command could not be started.
int run(const Options &o)
{
    // The programs run on this chassis share a System V IPC namespace of
    // their own, in which the switch's hardware lock is this chassis's
    // (wrapper/ipc_namespace.h). Made first, while the launcher has one
    // thread.
    char why[256];
    if (vexa_sim_private_ipc_namespace(why, sizeof why) < 0)
        throw SetupError(why);
    std::optional<DumpState> dump;
    if (!o.from_dump.empty())
        dump = read_dump_file(o.from_dump);
    const models::Row &model = chosen_model(o, dump);
    const std::string preload = sim_preload_path(o.relay());
    TransactionsFile transactions(o.transactions);
    // The namespace of the switch temperature's file is the command's too:
    // it must be there before the command starts. The test bed's place is
    // in it (as root).
    TestBedPlace place;
    if (const std::string error = place.choose(Chassis::switch_temperature_available());
        !error.empty())
        throw SetupError(error);
    // On the relay the command starts now and waits for the chassis.
    Command command;
    bool started = o.relay() && command.start(o.command, command_environment(preload, place), true);
    std::unique_ptr<Chassis> chassis;
    std::string relay, machine_conf;
    try {
        chassis = build_chassis(o, model, dump);
        machine_conf = write_machine_conf(*chassis, model);
        if (o.relay())
            relay = chassis->serve_relay();
    } catch (...) {
        command.abandon();
        throw;
    }
    tell_missing_switch_temperature(model);
    transactions.follow(*chassis);
    std::vector<std::pair<std::string, std::string>> variables;
    if (!machine_conf.empty())
        variables.emplace_back(VEXA_SIM_MACHINE_CONF_ENV, machine_conf);
    if (o.relay()) {
        variables.insert(variables.begin(),
                         {{VEXA_SIM_ROOT_ENV, chassis->root()}, {VEXA_SIM_RELAY_ENV, relay}});
        command.release(variables);
    } else {
        std::vector<std::string> env = command_environment(preload, place);
        for (const auto &[name, value] : variables)
            env.push_back(name + "=" + value);
        started = command.start(o.command, env, false);
    }
    if (!started) {
        std::fprintf(stderr, "%s: %s\n", program, command.error().c_str());
        return exit_not_started;
    }
    const int code = wait_for(command.pid());
    // Every transaction has reached the file once the sink is gone.
    chassis->set_transaction_sink(nullptr);
    transactions.close();
    // The run is over: the test bed's files go, the rest with the process.
    Chassis::exit_now(std::move(chassis), code,
                      [&place](const std::string &root) { place.remove(root); });
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (const std::optional<int> status = parse(argc, argv, options))
        return *status;
    try {
        return run(options);
    } catch (const vexa::cli::UsageError &e) {
        return vexa::cli::usage_error(program, e.what());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return exit_setup;
    }
}
