// Console output of a benchmark run followed by the ratios of paired
// benchmarks: a benchmark named ".../hux" is set against its sibling with
// any other last name part (".../vsnprintf", ".../snprintf_fputs"), measured
// in the same run. With repetitions the medians are compared.
#ifndef BENCH_INFRA_RATIO_REPORT_H
#define BENCH_INFRA_RATIO_REPORT_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench
{

// Sets the "allocs" counter: heap allocations per iteration since start.
// Also adds the iterations to the program's total (see main.cpp).
void report_allocations(benchmark::State &state, uint64_t start);
uint64_t iterations_run();

class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    // Coloured on a terminal only.
    RatioReporter();
    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

  private:
    struct measured {
        double ns;
        double allocs;
        bool median;
    };
    std::map<std::string, std::map<std::string, measured>> cases_; // case -> side -> figures
    std::vector<std::string> order_;
};

} // namespace bench

#endif
