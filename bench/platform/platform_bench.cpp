// What the driver libraries cost beside the bus they drive, on the virtual
// chassis (in-process transport), with the libraries loaded the way the core
// loads them (dlopen) and the stand-in core serving the management passes.
//
//   transaction/<kind>   one call of the support library per iteration, each
//                        one kind of SMBus transaction (or a run of them) on
//                        model A's bus 2: the wall time includes the
//                        simulator; instructions.sh counts the library's own
//                        instructions per transaction under callgrind,
//                        without the simulator's.
//   manage/<pass>/<model> one management pass of each model per iteration.
//
// Every benchmark reports the transactions per iteration and their wire time
// at 100 kHz (from the chassis's transaction log: start, address, every byte
// with its acknowledge, repeated start, stop).
#include "chassis_bench_main.hpp"
#include "sim/chassis.hpp"
#include "sim/testing.hpp"

#include "driver.hpp"
#include "hux/log.h"
#include "vexa/i2c.h"
#include "vexa/status.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using vexa::sim::Chassis;
using vexa::sim::Counters;
using vexa::sim::Model;

const char *library_path(Model m)
{
    return m == Model::a ? MODEL_A_LIBRARY : MODEL_B_LIBRARY;
}

// A driver library with its messages silenced (the passes log level changes).
class Loaded
{
  public:
    explicit Loaded(Model m) : driver_(library_path(m))
    {
        for (const char *name : {"__hux_log_vexalib__", "__hux_log_x86_64_tarn_m71_q5__",
                                 "__hux_log_x86_64_tarn_m73_q6__"})
            if (auto *log = static_cast<hux_log *>(driver_.symbol(name)))
                log->logf = [](void *, int, const char *) {};
    }
    const vexa::host::Driver &driver() const { return driver_; }
    template <class F> F fn(const char *name) const
    {
        F f = driver_.function<F>(name);
        if (f == nullptr) {
            std::fprintf(stderr, "%s does not export %s\n", driver_.path().c_str(), name);
            std::abort();
        }
        return f;
    }

  private:
    vexa::host::Driver driver_;
};

const Loaded &library(Model m)
{
    static const Loaded a(Model::a), b(Model::b);
    return m == Model::a ? a : b;
}

// The chassis's counters over the iterations, per iteration.
void report(benchmark::State &state, const Counters &before, const Counters &after)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["transactions"] =
        static_cast<double>(after.transactions - before.transactions) / n;
    state.counters["wire_us_100k"] = (after.wire_us_100k - before.wire_us_100k) / n;
    state.counters["failed"] = static_cast<double>(after.failed - before.failed) / n;
}

// ---- one kind of transaction per call

constexpr int bus = 2;
constexpr uint8_t master_cpld = 0x32, system_eeprom = 0x53;

template <class Call> void transaction(benchmark::State &state, Call call)
{
    auto chassis = Chassis::model_a();
    chassis->set_log_limit(16);
    const Loaded &lib = library(Model::a);
    call(lib); // every function bound before counting
    const Counters before = chassis->counters();
    for (auto _ : state)
        benchmark::DoNotOptimize(call(lib));
    report(state, before, chassis->counters());
}

// The functions instructions.sh collects in are named after the kinds.
void BM_ByteRead(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto readb = l.fn<int (*)(int, uint8_t, uint8_t, uint32_t)>("vexa_i2c_readb");
        return readb(bus, master_cpld, 0x07, 0);
    });
}

void BM_ByteWrite(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto writeb =
            l.fn<int (*)(int, uint8_t, uint8_t, uint8_t, uint32_t)>("vexa_i2c_writeb");
        return writeb(bus, master_cpld, 0x0F, 0x00, 0);
    });
}

void BM_WordRead(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto readw = l.fn<int (*)(int, uint8_t, uint8_t, uint32_t)>("vexa_i2c_readw");
        return readw(bus, master_cpld, 0x07, 0);
    });
}

void BM_WordWrite(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto writew =
            l.fn<int (*)(int, uint8_t, uint8_t, uint16_t, uint32_t)>("vexa_i2c_writew");
        return writew(bus, master_cpld, 0x0F, 0x0000, 0);
    });
}

void BM_BlockRead32(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto block_read =
            l.fn<int (*)(int, uint8_t, uint8_t, int, uint8_t *, uint32_t)>("vexa_i2c_block_read");
        uint8_t buf[32];
        return block_read(bus, system_eeprom, 0, 32, buf, 0);
    });
}

void BM_BlockRead256(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto block_read =
            l.fn<int (*)(int, uint8_t, uint8_t, int, uint8_t *, uint32_t)>("vexa_i2c_block_read");
        uint8_t buf[256];
        return block_read(bus, system_eeprom, 0, 256, buf, 0);
    });
}

void BM_ByteReads256(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto read =
            l.fn<int (*)(int, uint8_t, uint8_t, int, uint8_t *, uint32_t)>("vexa_i2c_read");
        uint8_t buf[256];
        return read(bus, system_eeprom, 0, 256, buf, 0);
    });
}

void BM_Modify(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto modifyb =
            l.fn<int (*)(int, uint8_t, uint8_t, uint8_t, uint8_t, uint32_t)>("vexa_i2c_modifyb");
        return modifyb(bus, master_cpld, 0x0F, 0xFF, 0x00, 0);
    });
}

void BM_CpldRead(benchmark::State &state)
{
    transaction(state, [](const Loaded &l) {
        static auto read = l.fn<int (*)(int)>("master_cpld_read");
        return read(0x07);
    });
}

// PLATFORM_BENCH_CALLS=n: exactly n iterations (after the one call that binds
// the functions, or the one pass that brings the chassis to its level), for
// instructions.sh under callgrind.
void calls(benchmark::internal::Benchmark *b)
{
    if (const char *n = std::getenv("PLATFORM_BENCH_CALLS"))
        b->Iterations(std::atoi(n));
}

BENCHMARK(BM_ByteRead)->Name("transaction/byte_read")->Apply(calls);
BENCHMARK(BM_ByteWrite)->Name("transaction/byte_write")->Apply(calls);
BENCHMARK(BM_WordRead)->Name("transaction/word_read")->Apply(calls);
BENCHMARK(BM_WordWrite)->Name("transaction/word_write")->Apply(calls);
BENCHMARK(BM_BlockRead32)->Name("transaction/block_read_32")->Apply(calls);
BENCHMARK(BM_BlockRead256)->Name("transaction/block_read_256")->Apply(calls);
BENCHMARK(BM_ByteReads256)->Name("transaction/byte_reads_256")->Apply(calls);
BENCHMARK(BM_Modify)->Name("transaction/modify")->Apply(calls);
BENCHMARK(BM_CpldRead)->Name("transaction/cpld_read")->Apply(calls);

// ---- management passes

void manage(benchmark::State &state, Model model, const char *pass_name)
{
    auto chassis = Chassis::make(model);
    chassis->set_log_limit(16);
    const Loaded &lib = library(model);
    vexa::host::set_active_driver(&lib.driver());
    auto pass = lib.fn<int (*)()>(pass_name);
    pass();
    const Counters before = chassis->counters();
    for (auto _ : state)
        benchmark::DoNotOptimize(pass());
    report(state, before, chassis->counters());
    vexa::host::set_active_driver(nullptr);
}

void BM_ManageFans(benchmark::State &state)
{
    manage(state, state.range(0) == 0 ? Model::a : Model::b, "vexa_sysi_platform_manage_fans");
}

void BM_ManageLeds(benchmark::State &state)
{
    manage(state, state.range(0) == 0 ? Model::a : Model::b, "vexa_sysi_platform_manage_leds");
}

BENCHMARK(BM_ManageFans)
    ->Name("manage/fans")
    ->ArgName("model_b")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(calls);
BENCHMARK(BM_ManageLeds)
    ->Name("manage/leds")
    ->ArgName("model_b")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(calls);

} // namespace

int main(int argc, char **argv)
{
    return chassis_bench_main(argc, argv, SIM_WRAPPER);
}
