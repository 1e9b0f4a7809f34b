// The print engine against the C library's vsnprintf on typical log
// formats: integers, strings, hexadecimal and one typed conversion. hux
// prints into a buffer stream that is emptied after every call (as a log
// line is built), vsnprintf into a 256-byte array.

#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "alloc_count.h"
#include "hux/builtin_datatypes.h"
#include "hux/printf.h"
#include "hux/pvs.h"
#include "ratio_report.h"

namespace
{

int base_print(char *buf, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buf, size, format, args);
    va_end(args);
    return n;
}

// Runs one print per iteration, either through hux_printf into a buffer
// stream or through vsnprintf.
template <typename Print> void run_hux(benchmark::State &state, Print print)
{
    hux_datatypes_init();
    hux_pvs *buffer = hux_pvs_buffer_create();
    const uint64_t start = bench::allocations();
    for (auto _ : state) {
        print(buffer);
        hux_pvs_buffer_reset(buffer);
    }
    bench::report_allocations(state, start);
    hux_pvs_destroy(buffer);
    hux_datatypes_denit();
}

template <typename Print> void run_base(benchmark::State &state, Print print)
{
    char line[256];
    const uint64_t start = bench::allocations();
    for (auto _ : state) {
        print(line, sizeof line);
        benchmark::DoNotOptimize(line);
    }
    bench::report_allocations(state, start);
}

const char path[] = "/sys/bus/i2c/devices/2-0050/eeprom";

void one_string_hux(benchmark::State &state)
{
    run_hux(state, [](hux_pvs *b) {
        return hux_printf(b, "[vexalib] Failed to read input file '%s'", path);
    });
}
void one_string_base(benchmark::State &state)
{
    run_base(state, [](char *l, size_t n) {
        return base_print(l, n, "[vexalib] Failed to read input file '%s'", path);
    });
}
BENCHMARK(one_string_hux)->Name("print/one_string/hux");
BENCHMARK(one_string_base)->Name("print/one_string/vsnprintf");

void integers_hux(benchmark::State &state)
{
    run_hux(state, [](hux_pvs *b) {
        return hux_printf(b, "[x86_64_tarn_m71_q5] fan %d: %d rpm, %d%% of full speed", 3, 9000,
                          45);
    });
}
void integers_base(benchmark::State &state)
{
    run_base(state, [](char *l, size_t n) {
        return base_print(l, n, "[x86_64_tarn_m71_q5] fan %d: %d rpm, %d%% of full speed", 3, 9000,
                          45);
    });
}
BENCHMARK(integers_hux)->Name("print/integers/hux");
BENCHMARK(integers_base)->Name("print/integers/vsnprintf");

void hex_hux(benchmark::State &state)
{
    run_hux(state, [](hux_pvs *b) {
        return hux_printf(b, "[vexalib] bus %d address 0x%02x register 0x%02x: %s (%d)", 2, 0x31,
                          0x10, "no acknowledge", -15);
    });
}
void hex_base(benchmark::State &state)
{
    run_base(state, [](char *l, size_t n) {
        return base_print(l, n, "[vexalib] bus %d address 0x%02x register 0x%02x: %s (%d)", 2, 0x31,
                          0x10, "no acknowledge", -15);
    });
}
BENCHMARK(hex_hux)->Name("print/hexadecimal/hux");
BENCHMARK(hex_base)->Name("print/hexadecimal/vsnprintf");

// The baseline does the typed conversion's work itself: the system's error
// text, printed with %s.
void typed_hux(benchmark::State &state)
{
    run_hux(state, [](hux_pvs *b) {
        return hux_printf(b, "[vexalib] shmget failed on key 0x%08x: %{errno}", 0xF00DF00Du,
                          EINVAL);
    });
}
void typed_base(benchmark::State &state)
{
    run_base(state, [](char *l, size_t n) {
        char text[256];
        return base_print(l, n, "[vexalib] shmget failed on key 0x%08x: %s", 0xF00DF00Du,
                          strerror_r(EINVAL, text, sizeof text));
    });
}
BENCHMARK(typed_hux)->Name("print/typed_errno/hux");
BENCHMARK(typed_base)->Name("print/typed_errno/vsnprintf");

} // namespace
