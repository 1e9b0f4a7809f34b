// What simulated transactions cost, on both transports in one run.
//
// In process (argument "in-process" or "umockdev"): one open, I2C_SLAVE,
// i2c_smbus_read_byte_data, close cycle, the same with the support library's
// I2C_TENBIT and I2C_PEC requests, one read on an open descriptor, a pass of
// 300 such transactions on each model, a 256-byte EEPROM in 32-byte block
// reads, and 300 CPLD reads through the model-A driver library.
//
// Programs under chassis-sim: i2cget, i2cdump of the system EEPROM, the
// factory EEPROM test and vexa-platform, each a whole run of the launcher,
// with "true" for the launcher's own cost; on the relay, on umockdev's
// transport and, when VEXA_BENCH_BASELINE_CHASSIS_SIM names it, under the
// launcher as it was before either (bench/sim/build-baseline.sh), in turns.
//
// The chassis itself: how long building one takes, and the CPU an idle one
// uses.
#include "chassis_bench_main.hpp"
#include "sim/chassis.hpp"

#include "vexa/cpld.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <i2c/smbus.h>
}
#include <linux/i2c-dev.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace
{

using vexa::sim::Chassis;
using vexa::sim::Transport;

Transport transport_of(const benchmark::State &state, int arg)
{
    return state.range(arg) == 0 ? Transport::in_process : Transport::umockdev;
}

const char *transport_name(Transport t)
{
    return t == Transport::in_process ? "in-process" : "umockdev";
}

std::unique_ptr<Chassis> chassis_for(benchmark::State &state, bool model_b = false, int arg = 0)
{
    auto chassis = model_b ? Chassis::model_b() : Chassis::model_a();
    chassis->set_transport(transport_of(state, arg));
    chassis->set_log_limit(1000);
    return chassis;
}

int read_cpld(const char *node, uint8_t reg)
{
    int fd = ::open(node, O_RDWR);
    if (fd < 0)
        return -1;
    int v = -1;
    if (::ioctl(fd, I2C_TENBIT, 0UL) == 0 && ::ioctl(fd, I2C_PEC, 0UL) == 0 &&
        ::ioctl(fd, I2C_SLAVE, 0x32UL) == 0)
        v = i2c_smbus_read_byte_data(fd, reg);
    ::close(fd);
    return v;
}

void OpenSlaveReadClose(benchmark::State &state)
{
    auto chassis = chassis_for(state);
    for (auto _ : state) {
        int fd = ::open("/dev/i2c-2", O_RDWR);
        ::ioctl(fd, I2C_SLAVE, 0x32UL);
        benchmark::DoNotOptimize(i2c_smbus_read_byte_data(fd, 0x07));
        ::close(fd);
    }
    state.SetLabel(transport_name(chassis->transport()));
}
BENCHMARK(OpenSlaveReadClose)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The support library also sets the address width and PEC.
void SupportLibraryRead(benchmark::State &state)
{
    auto chassis = chassis_for(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_cpld("/dev/i2c-2", 0x07));
    state.SetLabel(transport_name(chassis->transport()));
}
BENCHMARK(SupportLibraryRead)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A transaction on an already open descriptor: the transport alone.
void ReadOnOpenDescriptor(benchmark::State &state)
{
    auto chassis = chassis_for(state);
    int fd = ::open("/dev/i2c-2", O_RDWR);
    ::ioctl(fd, I2C_SLAVE, 0x32UL);
    for (auto _ : state)
        benchmark::DoNotOptimize(i2c_smbus_read_byte_data(fd, 0x07));
    ::close(fd);
    state.SetLabel(transport_name(chassis->transport()));
}
BENCHMARK(ReadOnOpenDescriptor)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A management pass: 300 CPLD transactions, each with its own open.
void ManagementPass(benchmark::State &state)
{
    bool model_b = state.range(0) == 1;
    auto chassis = chassis_for(state, model_b, 1);
    const char *node = model_b ? "/dev/i2c-10" : "/dev/i2c-2";
    for (auto _ : state)
        for (int i = 0; i < 300; ++i)
            benchmark::DoNotOptimize(read_cpld(node, static_cast<uint8_t>(i % 20)));
    state.SetLabel(std::string(model_b ? "model B, " : "model A, ") +
                   transport_name(chassis->transport()));
}
BENCHMARK(ManagementPass)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same through the model-A driver library: 300 master_cpld_read calls
// (the support library's open, three requests, transfer, close each).
void DriverCpldReads(benchmark::State &state)
{
    auto chassis = chassis_for(state);
    for (auto _ : state)
        for (int i = 0; i < 300; ++i)
            benchmark::DoNotOptimize(master_cpld_read(1 + i % 17));
    state.SetLabel(transport_name(chassis->transport()));
}
BENCHMARK(DriverCpldReads)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A 256-byte EEPROM in 32-byte I2C block reads (eight transactions).
void EepromBlockRead(benchmark::State &state)
{
    auto chassis = chassis_for(state);
    uint8_t buf[32];
    for (auto _ : state) {
        int fd = ::open("/dev/i2c-2", O_RDWR);
        ::ioctl(fd, I2C_SLAVE, 0x53UL);
        for (int off = 0; off < 256; off += 32)
            benchmark::DoNotOptimize(
                i2c_smbus_read_i2c_block_data(fd, static_cast<uint8_t>(off), 32, buf));
        ::close(fd);
    }
    state.SetLabel(transport_name(chassis->transport()));
}
BENCHMARK(EepromBlockRead)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

// ---- the chassis

void BuildChassis(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(0) == 0 ? Chassis::model_a() : Chassis::model_b());
    state.SetLabel(state.range(0) == 0 ? "model A" : "model B");
}
BENCHMARK(BuildChassis)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

double cpu_seconds()
{
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// CPU the whole process uses while a chassis stands idle.
void IdleChassis(benchmark::State &state)
{
    auto chassis = Chassis::model_a();
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double c0 = cpu_seconds();
        auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += cpu_seconds() - c0;
    }
    state.counters["cpu_ms_per_s"] = wall > 0 ? cpu * 1e3 / wall : 0;
}
BENCHMARK(IdleChassis)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- programs under chassis-sim

struct Program {
    const char *name;
    const char *model;
    std::vector<std::string> scenario_and_command;
};

const Program programs[] = {
    {"true (the launcher alone)", "a", {"--", "true"}},
    {"i2cget of a CPLD register", "a", {"--", I2C_TOOLS_DIR "/i2cget", "-y", "2", "0x32", "0x01"}},
    {"i2cdump of the system EEPROM", "a", {"--", I2C_TOOLS_DIR "/i2cdump", "-y", "2", "0x53", "b"}},
    {"EEPROM write/read-back test",
     "bare",
     {"--scenario", EEPROM_2BYTE_SCENARIO, "--", ZEP_OVER2K}},
    {"vexa-platform show", "a", {"--", VEXA_PLATFORM, "--model", "a", "show"}},
    {"sleep 1 (CPU of an idle launcher)", "a", {"--", "/bin/sleep", "1"}},
};

// The launcher and its command start from this program's environment
// without the preload libraries, the test bed of its own chassis and the
// TMPDIR that the wrapper gave it: as a user starts them.
std::vector<std::string> clean_environment()
{
    const bool wrapper_tmpdir = std::getenv("VEXA_SIM_WRAPPER_TMPDIR") != nullptr;
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        std::string v = *e;
        if (!v.starts_with("LD_PRELOAD=") && !v.starts_with("UMOCKDEV_DIR=") &&
            !v.starts_with("VEXA_SIM_") && !(wrapper_tmpdir && v.starts_with("TMPDIR=")))
            env.push_back(v);
    }
    return env;
}

// Runs chassis-sim to its end; the CPU time of the launcher and its command.
double run_launcher(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    std::vector<char *> argv, envp;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    rusage ru{};
    ::wait4(pid, &status, 0, &ru);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
           static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// The launcher of the same programs as it was before the in-process
// transport and the relay, when VEXA_BENCH_BASELINE_CHASSIS_SIM names it
// (bench/sim/build-baseline.sh builds it): the figures of "before".
const char *baseline_launcher()
{
    const char *path = std::getenv("VEXA_BENCH_BASELINE_CHASSIS_SIM");
    return path != nullptr && *path != '\0' && ::access(path, X_OK) == 0 ? path : nullptr;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One program under every launcher in turns, each iteration one run of
// each, so that the machine's load meets them alike: the median wall time
// of each (ms) and the ratios to the relay's.
void ChassisSimProgram(benchmark::State &state)
{
    const Program &p = programs[state.range(0)];
    struct Launcher {
        const char *name;
        std::vector<std::string> args;
        std::vector<double> wall_ms, cpu_ms;
    };
    std::vector<Launcher> launchers = {
        {"relay", {CHASSIS_SIM, "--transport", "relay"}, {}, {}},
        {"umockdev", {CHASSIS_SIM, "--transport", "umockdev"}, {}, {}},
    };
    if (const char *before = baseline_launcher())
        launchers.push_back({"before", {before}, {}, {}});
    const std::vector<std::string> env = clean_environment();
    for (auto _ : state) {
        for (Launcher &l : launchers) {
            std::vector<std::string> args = l.args;
            args.insert(args.end(), {"--model", p.model});
            args.insert(args.end(), p.scenario_and_command.begin(), p.scenario_and_command.end());
            const auto t0 = std::chrono::steady_clock::now();
            const double cpu = run_launcher(args, env);
            const auto t1 = std::chrono::steady_clock::now();
            if (cpu < 0) {
                state.SkipWithError((std::string("the program failed under ") + l.name).c_str());
                return;
            }
            l.wall_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            l.cpu_ms.push_back(cpu * 1e3);
        }
    }
    const double relay = median(launchers[0].wall_ms);
    for (const Launcher &l : launchers) {
        const std::string name = l.name;
        state.counters[name + "_ms"] = median(l.wall_ms);
        state.counters[name + "_cpu_ms"] = median(l.cpu_ms);
        if (name != "relay" && relay > 0)
            state.counters[name + "/relay"] = median(l.wall_ms) / relay;
    }
    state.SetLabel(p.name);
}
BENCHMARK(ChassisSimProgram)
    ->DenseRange(0, 4)
    ->Iterations(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The CPU an idle launcher uses: the launcher's own, over a command that
// sleeps a second.
void IdleLauncher(benchmark::State &state)
{
    const Program &p = programs[5];
    std::vector<std::string> args = {CHASSIS_SIM, "--model", p.model};
    args.insert(args.end(), p.scenario_and_command.begin(), p.scenario_and_command.end());
    const std::vector<std::string> env = clean_environment();
    double cpu = 0;
    for (auto _ : state) {
        const double c = run_launcher(args, env);
        if (c < 0) {
            state.SkipWithError("the program failed under chassis-sim");
            return;
        }
        cpu += c;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    state.SetLabel(p.name);
}
BENCHMARK(IdleLauncher)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return chassis_bench_main(argc, argv, SIM_WRAPPER);
}
