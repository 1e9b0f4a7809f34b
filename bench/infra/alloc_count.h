// Heap allocations made by the calling thread, counted by the benchmark
// program's own malloc, calloc and realloc (which pass the work on to the C
// library's allocator), so that a benchmark can report allocations per call
// of code inside the driver library.
#ifndef BENCH_INFRA_ALLOC_COUNT_H
#define BENCH_INFRA_ALLOC_COUNT_H

#include <cstdint>

namespace bench
{

uint64_t allocations();

} // namespace bench

#endif
