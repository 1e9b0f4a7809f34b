// Pairs the runs by case name and prints hux / baseline after the usual table.

#include "ratio_report.h"

#include <cstdio>

#include "alloc_count.h"

namespace bench
{

void report_allocations(benchmark::State &state, uint64_t start)
{
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations() - start),
                                                  benchmark::Counter::kAvgIterations);
}

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run &run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred)
            continue;
        const std::string name = run.benchmark_name();
        const size_t slash = name.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string key = name.substr(0, slash);
        const std::string side = name.substr(slash + 1);
        auto allocs = run.counters.find("allocs");
        if (cases_.find(key) == cases_.end())
            order_.push_back(key);
        cases_[key][side] = {run.GetAdjustedCPUTime(),
                             allocs != run.counters.end() ? allocs->second.value : 0.0};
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
