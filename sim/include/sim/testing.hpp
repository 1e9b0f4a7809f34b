// GoogleTest fixtures on the virtual chassis (header only: vexa_sim does not
// depend on GTest). Register the test program with vexa_gtest(... UMOCKDEV).
//
//   class FanTest : public vexa::sim::ModelATest {};
//   TEST_F(FanTest, TrayRemoved) {
//       chassis->set_fan_tray(1, vexa::sim::UnitState::removed);
//       ...
//       EXPECT_EQ(chassis->transactions().size(), 1u);
//   }
#pragma once

#include "sim/chassis.hpp"

#include <gtest/gtest.h>

#include <memory>

// Skips the running test (use it in the test body) when the switch-ASIC
// temperature file "/var/run/broadcom/temp0" cannot be had.
#define VEXA_SIM_REQUIRE_SWITCH_TEMPERATURE()                                                      \
    do {                                                                                           \
        if (!::vexa::sim::Chassis::switch_temperature_available())                                 \
            GTEST_SKIP() << ::vexa::sim::Chassis::switch_temperature_unavailable_reason();         \
    } while (0)

namespace vexa::sim
{

// A fresh chassis per test; the model is the fixture's parameter.
template <Model M> class ChassisFixture : public ::testing::Test
{
  protected:
    void SetUp() override { chassis = Chassis::make(M); }
    void TearDown() override { chassis.reset(); }
    std::unique_ptr<Chassis> chassis;
};

using ChassisTest = ChassisFixture<Model::a>;
using ModelATest = ChassisFixture<Model::a>;
using ModelBTest = ChassisFixture<Model::b>;
using BareChassisTest = ChassisFixture<Model::bare>;

// A chassis per test for value-parameterised tests over both models.
class BothModelsTest : public ::testing::TestWithParam<Model>
{
  protected:
    void SetUp() override { chassis = Chassis::make(GetParam()); }
    void TearDown() override { chassis.reset(); }
    std::unique_ptr<Chassis> chassis;
};

} // namespace vexa::sim
