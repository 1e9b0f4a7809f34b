// The main function of a benchmark program that builds a virtual chassis:
// it first starts itself again under the simulator's wrapper (the preload
// libraries), then runs the benchmarks that the command line selects.
#pragma once

#include "sim/wrapper.hpp"

#include <benchmark/benchmark.h>

inline int chassis_bench_main(int argc, char **argv, const char *wrapper)
{
    vexa::sim::restart_under_wrapper(argc, argv, wrapper);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
