// Costs of the runtime core's hot paths: one print through the engine with
// standard and typed conversions, and hexadecimal display of an EEPROM-sized
// buffer.

#include <benchmark/benchmark.h>
#include <cstdarg>
#include <cstdint>
#include <vector>

#include "hux/datatype_registry.h"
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
