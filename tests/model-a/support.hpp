// The fixture of the model-A tests: a model-A chassis per test with the
// module's and the support library's logs captured.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "sim/testing.hpp"
#include "vexa_test/bus_steps.hpp"
#include "vexa_test/fields.hpp"
#include "vexa/vexalib.h"
#include "vexa_test/log_capture.hpp"
#include "x86_64_tarn_m71_q5/module.h"

namespace model_a_test
{

using vexa::sim::UnitState;
using vexa_test::Bytes;
using vexa_test::text;

// A model-A chassis per test, its transaction log empty at the start, the
// logs of the module and of the support library captured.
class ChassisTest : public vexa::sim::ModelATest
{
  protected:
    void SetUp() override
    {
        vexa::sim::ModelATest::SetUp();
        chassis->clear_transactions();
        module_log = std::make_unique<vexa_test::LogCapture>(__hux_log_x86_64_tarn_m71_q5__);
        lib_log = std::make_unique<vexa_test::LogCapture>(__hux_log_vexalib__);
    }
    void TearDown() override
    {
        module_log.reset();
        lib_log.reset();
        vexa::sim::ModelATest::TearDown();
    }

    std::vector<std::string> bus_steps() const { return vexa_test::steps(chassis->transactions()); }

    std::unique_ptr<vexa_test::LogCapture> module_log;
    std::unique_ptr<vexa_test::LogCapture> lib_log;
};

} // namespace model_a_test
