// Runs the runtime benchmarks and prints the hux / baseline ratios of each
// pair at the end.

#include <benchmark/benchmark.h>

#include "ratio_report.h"

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
