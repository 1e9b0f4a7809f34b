// The log path: a message that is written, against formatting the same line
// with snprintf and writing it with fputs; and a message whose flag is off.
// The written line goes to an output function that writes it with fputs to
// /dev/null (fully buffered), so both sides end in the same stdio call.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <sys/time.h>

#include "alloc_count.h"
#include "hux/log.h"
#include "ratio_report.h"

namespace
{

FILE *null_file()
{
    static FILE *f = [] {
        FILE *opened = std::fopen("/dev/null", "w");
        std::setvbuf(opened, nullptr, _IOFBF, 1 << 16);
        return opened;
    }();
    return f;
}

void fputs_logf(void *cookie, int, const char *line)
{
    std::fputs(line, static_cast<FILE *>(cookie));
}

// A module's log object with its settings already read, as after the first
// message.
hux_log bench_log(uint32_t options)
{
    return {"bench", options,  HUX_LOG_BITS_DEFAULT, nullptr, 0, fputs_logf, null_file(), nullptr,
            1,       "{bench}"};
}

void written_hux(benchmark::State &state, uint32_t options)
{
    hux_log log = bench_log(options);
    const uint64_t start = bench::allocations();
    for (auto _ : state)
        HUX_LOG_COMMON(&log, HUX_LOG_FLAG_ERROR, "[vexalib] Failed to read %s register 0x%02x: %d",
                       "/dev/i2c-2", 0x31, -15);
    bench::report_allocations(state, start);
}

void written_base(benchmark::State &state, bool stamp)
{
    const uint64_t start = bench::allocations();
    for (auto _ : state) {
        char line[512];
        int n = 0;
        if (stamp) {
            struct timeval now;
            gettimeofday(&now, nullptr);
            struct tm local;
            localtime_r(&now.tv_sec, &local);
            char text[128];
            std::strftime(text, sizeof text, "%m-%d %T", &local);
            n = std::snprintf(line, sizeof line, "%s.%.06d ", text, static_cast<int>(now.tv_usec));
        }
        std::snprintf(line + n, sizeof line - static_cast<size_t>(n),
                      "[vexalib] Failed to read %s register 0x%02x: %d\n", "/dev/i2c-2", 0x31, -15);
        std::fputs(line, null_file());
    }
    bench::report_allocations(state, start);
}

void plain_hux(benchmark::State &state)
{
    written_hux(state, HUX_LOG_OPTION_BIT_ENABLE);
}
void plain_base(benchmark::State &state)
{
    written_base(state, false);
}
BENCHMARK(plain_hux)->Name("log/written_line/hux");
BENCHMARK(plain_base)->Name("log/written_line/snprintf_fputs");

void stamped_hux(benchmark::State &state)
{
    written_hux(state, HUX_LOG_OPTIONS_DEFAULT);
}
void stamped_base(benchmark::State &state)
{
    written_base(state, true);
}
BENCHMARK(stamped_hux)->Name("log/written_line_with_time_stamp/hux");
BENCHMARK(stamped_base)->Name("log/written_line_with_time_stamp/snprintf_fputs");

void disabled(benchmark::State &state)
{
    hux_log log = bench_log(HUX_LOG_OPTIONS_DEFAULT);
    const uint64_t start = bench::allocations();
    for (auto _ : state)
        HUX_LOG_COMMON(&log, HUX_LOG_FLAG_VERBOSE, "[vexalib] value %d", 1);
    bench::report_allocations(state, start);
}
BENCHMARK(disabled)->Name("log/disabled_call");

} // namespace
