// The fault sweep as one test per row and model: the name is the row's,
// with the model after it.
#include "sweep.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <tuple>

namespace sweep
{
namespace
{

struct Case {
    Model model;
    std::size_t row;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << rows()[c.row].name << " on " << tarn_test::facts(c.model).label;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    for (std::size_t r = 0; r < rows().size(); ++r)
        for (Model m : rows()[r].models)
            out.push_back({m, r});
    return out;
}

class FaultSweep : public ::testing::TestWithParam<Case>
{
};

TEST_P(FaultSweep, EveryFaultGivesTheDocumentedResult)
{
    run(rows()[GetParam().row], GetParam().model);
}

INSTANTIATE_TEST_SUITE_P(Rows, FaultSweep, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case> &param) {
                             return rows()[param.param.row].name + "_" +
                                    tarn_test::facts(param.param.model).label;
                         });

} // namespace
} // namespace sweep
