// Pairs the runs by case name and prints hux / baseline after the usual table.

#include "ratio_report.h"

#include <cstdio>
#include <unistd.h>

#include "alloc_count.h"

namespace bench
{

namespace
{

// Keeps the CPU time and allocation figure of finished runs while the usual table prints, then
// prints the paired ratios at the end. The benchmark library calls ReportRuns as results arrive
// and Finalize last, so pairs can come from different calls; cases_ holds them until then and
// order_ keeps the cases in order of first appearance. The iteration total is separate state, fed
// by the benchmarks through report_allocations.
uint64_t iterations_total = 0;

} // namespace

uint64_t iterations_run()
{
    return iterations_total;
}

void report_allocations(benchmark::State &state, uint64_t start)
{
    iterations_total += static_cast<uint64_t>(state.iterations());
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations() - start),
                                                  benchmark::Counter::kAvgIterations);
}

RatioReporter::RatioReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) == 1 ? OO_ColorTabular : OO_Tabular)
{
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if ((run.run_type != Run::RT_Iteration && !median) || run.error_occurred)
            continue;
        // The name of a run without the "_median" of its aggregate.
        std::string name = run.benchmark_name();
        // Without this the median would land under a side of its own: "fmt/int/hux_median" becomes
        // "fmt/int/hux", which splits into key "fmt/int" and side "hux".
        if (median && name.size() > 7 && name.compare(name.size() - 7, 7, "_median") == 0)
            name.resize(name.size() - 7);
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string key = name.substr(0, slash);
        const std::string side = name.substr(slash + 1);
        auto allocs = run.counters.find("allocs");
        if (cases_.find(key) == cases_.end())
            order_.push_back(key);
        auto &figures = cases_[key][side];
        // A stored median is final against single repetitions; without one, the latest repetition
        // replaces the earlier.
        if (figures.median && !median)
            continue;
        figures = {run.GetAdjustedCPUTime(),
                   allocs != run.counters.end() ? allocs->second.value : 0.0, median};
    }
}

void RatioReporter::Finalize()
{
    std::printf("\n%-40s %12s %12s %8s %14s\n", "case (hux against baseline)", "hux ns",
                "baseline ns", "ratio", "hux allocs");
    for (const std::string &key : order_) {
        const auto &sides = cases_[key];
        auto hux = sides.find("hux");
        if (hux == sides.end())
            continue;
        // One row per sibling, so a case without any prints nothing. At 50 ns against 100 ns the
        // ratio is 0.50: below 1 hux is faster.
        for (const auto &[side, figures] : sides) {
            if (side == "hux")
                continue;
            std::printf("%-40s %12.1f %12.1f %8.2f %14.2f  (%s)\n", key.c_str(), hux->second.ns,
                        figures.ns, hux->second.ns / figures.ns, hux->second.allocs, side.c_str());
        }
    }
    std::fflush(stdout);
    ConsoleReporter::Finalize();
}

} // namespace bench
