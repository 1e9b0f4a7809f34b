// Runs the runtime benchmarks and prints the hux / baseline ratios of each
// pair at the end. With INFRA_BENCH_ITERATIONS set in the environment it
// also prints the number of iterations run, on standard error.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "ratio_report.h"

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // For instruction counts under callgrind (instructions.sh): every
    // iteration of the benchmarks that ran, estimation runs included.
    if (std::getenv("INFRA_BENCH_ITERATIONS") != nullptr)
        std::fprintf(stderr, "iterations: %llu\n",
                     static_cast<unsigned long long>(bench::iterations_run()));
    return 0;
}
