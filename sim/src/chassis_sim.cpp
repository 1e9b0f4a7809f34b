// chassis-sim: runs a program against a simulated switch.
//
//   chassis-sim --model a|b|bare [--scenario FILE] [--transactions FILE]
//               [--transport relay|umockdev] -- COMMAND [ARGS...]
//
// The launcher owns the test bed and answers the I2C device nodes; the
// command runs as a child under umockdev's preload and sees /dev/i2c-N and
// /sys of the chosen model. With the relay transport (the default) the
// simulator's preload library in front of umockdev's carries each request
// on the nodes to the launcher in one round trip; with umockdev's, umockdev
// carries them. The exit status is the child's (128 + signal number when it
// was killed).
#include "sim/chassis.hpp"
#include "sim/scenario.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

int usage(const char *why)
{
    if (why)
        std::fprintf(stderr, "chassis-sim: %s\n", why);
    std::fprintf(stderr, "usage: chassis-sim --model a|b|bare [--scenario FILE] "
                         "[--transactions FILE] [--transport relay|umockdev] -- COMMAND "
                         "[ARGS...]\n");
    return 2;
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
    std::string model, scenario, transactions;
    const char *env_transport = std::getenv("VEXA_SIM_TRANSPORT");
    std::string transport =
        env_transport && std::string(env_transport) == "umockdev" ? "umockdev" : "relay";
    int i = 1;
    for (; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--") {
            ++i;
            break;
        }
        if ((a == "--model" || a == "--scenario" || a == "--transactions" || a == "--transport") &&
            i + 1 < argc) {
            std::string v = argv[++i];
            (a == "--model"       ? model
             : a == "--scenario"  ? scenario
             : a == "--transport" ? transport
                                  : transactions) = v;
        } else if (a == "--help" || a == "-h") {
            usage(nullptr);
            return 0;
        } else {
            return usage(("unknown argument '" + a + "'").c_str());
        }
    }
    if (i >= argc)
        return usage("no command given");
    vexa::sim::Model m;
    if (model == "a")
        m = vexa::sim::Model::a;
    else if (model == "b")
        m = vexa::sim::Model::b;
    else if (model == "bare")
        m = vexa::sim::Model::bare;
    else
        return usage("--model must be a, b or bare");
    if (transport != "relay" && transport != "umockdev")
        return usage("--transport must be relay or umockdev");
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

    std::unique_ptr<vexa::sim::Chassis> chassis;
    try {
        vexa::sim::Chassis::set_require_preload(false);
        chassis = vexa::sim::Chassis::make(m);
        if (!scenario.empty())
            vexa::sim::apply_scenario_file(*chassis, scenario);
        if (transport == "relay")
            setenv("VEXA_SIM_RELAY", chassis->serve_relay().c_str(), 1);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "chassis-sim: %s\n", e.what());
        if (log)
            std::fclose(log);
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

    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) {
        std::perror("chassis-sim: fork");
        return 2;
    }
    if (child == 0) {
        std::string preload = umockdev_preload;
        if (!preload_path.empty())
            preload = preload_path + ":" + preload;
        if (const char *old = std::getenv("LD_PRELOAD"); old && *old)
            preload += std::string(":") + old;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        execvp(argv[i], argv + i);
        std::fprintf(stderr, "chassis-sim: cannot run '%s': %s\n", argv[i], std::strerror(errno));
        _exit(127);
    }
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
    chassis->set_transaction_sink(nullptr);
    chassis.reset();
    if (log)
        std::fclose(log);
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return 1;
}
