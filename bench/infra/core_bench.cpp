// Costs of the runtime core's hot paths: one print through the engine, a log
// call whose flag is off (must stay next to free), a log call that is written,
// and hexadecimal display of an EEPROM-sized buffer.

#include <benchmark/benchmark.h>
#include <cstdarg>
#include <cstdint>
#include <vector>

#include "hux/datatype.h"
#include "hux/log.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "hux/pvs.h"
#include "hux/strings.h"

namespace
{

int pair_to_string(hux_datatype_context *, va_list *args, char **slot)
{
    int a = va_arg(*args, int);
    int b = va_arg(*args, int);
    *slot = hux_fstrdup("%d/%d", a, b);
    return 0;
}

void discard_logf(void *, int, const char *line)
{
    benchmark::DoNotOptimize(line);
}

void BM_PrintMixedConversions(benchmark::State &state)
{
    hux_datatype_register(0, "bench_pair", "pair", nullptr, pair_to_string, nullptr);
    hux_pvs *buffer = hux_pvs_buffer_create();
    for (auto _ : state) {
        hux_printf(buffer, "fan %d speed %{bench_pair} rpm %s %5.1f%%", 3, 9000, 12000, "ok", 75.0);
        hux_pvs_buffer_reset(buffer);
    }
    hux_pvs_destroy(buffer);
    hux_datatype_unregister(0, "bench_pair");
}
BENCHMARK(BM_PrintMixedConversions);

void BM_LogCallFlagOff(benchmark::State &state)
{
    hux_log log = {
        "bench_off", 0,       HUX_LOG_BITS_DEFAULT, nullptr, 0, discard_logf, nullptr, nullptr,
        0,           "{none}"};
    for (auto _ : state)
        HUX_LOG_COMMON(&log, HUX_LOG_FLAG_TRACE, "[bench] value %d", 1);
}
BENCHMARK(BM_LogCallFlagOff);

void BM_LogCallWritten(benchmark::State &state)
{
    hux_log log = {"bench_on",
                   HUX_LOG_OPTIONS_DEFAULT,
                   HUX_LOG_BITS_DEFAULT,
                   nullptr,
                   0,
                   discard_logf,
                   nullptr,
                   nullptr,
                   0,
                   "{none}"};
    for (auto _ : state)
        HUX_LOG_COMMON(&log, HUX_LOG_FLAG_ERROR, "[bench] failed to read %s: %d", "/dev/i2c-2",
                       -15);
}
BENCHMARK(BM_LogCallWritten);

void BM_BytesToString256(benchmark::State &state)
{
    std::vector<uint8_t> eeprom(256);
    for (size_t i = 0; i < eeprom.size(); i++)
        eeprom[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state)
        hux_free(hux_bytes_to_string(eeprom.data(), static_cast<int>(eeprom.size()), 16));
}
BENCHMARK(BM_BytesToString256);

} // namespace
