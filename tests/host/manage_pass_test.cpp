// A management pass in the test's own process: the core stand-in reports a
// watched sensor as failed (which the chassis's sensor files cannot), and
// the explanation names the failed-sensor level that the library's warning
// brings, then the level the library moves back to.
#include "log_capture.hpp"
#include "manage.hpp"

#include "core_functions.hpp"
#include "build_paths.hpp"
#include "driver.hpp"

#include "sim/testing.hpp"
#include "vexa/status.h"

#include <gtest/gtest.h>

namespace
{

using namespace vexa;

class ManagePass : public sim::ModelATest
{
  protected:
    void SetUp() override
    {
        sim::ModelATest::SetUp();
        driver = std::make_unique<host::Driver>(tool_test::build::model_a_library);
        ASSERT_TRUE(driver->loaded()) << driver->error();
        host::set_active_driver(driver.get());
        driver->function<void (*)()>("__hux_module_init__")();
        driver->function<int (*)()>("hux_modules_init")();
        platform = std::make_unique<tool::Platform>(*driver);
    }
    void TearDown() override
    {
        platform.reset();
        host::core_overrides() = {};
        host::set_active_driver(nullptr);
        driver->function<void (*)()>("__hux_module_denit__")();
        driver.reset();
        sim::ModelATest::TearDown();
    }
    std::unique_ptr<host::Driver> driver;
    std::unique_ptr<tool::Platform> platform;
};

TEST_F(ManagePass, AFailedSensorForcesTheLevelAndTheNextPassMovesBack)
{
    auto thermal = driver->function<int (*)(oid, thermal_info_record *)>("vexa_thermali_info_get");
    host::core_overrides().thermal_info_get = [thermal](oid id, thermal_info_record *r) {
        const int rv = thermal(id, r);
        if (OID_NUMBER_GET(id) == 5)
            r->status |= STATUS_FAILED;
        return rv;
    };
    tool::LogCapture log(*platform, false);
    tool::Manager manager(*platform);
    const tool::PassExplanation failed = manager.run_pass(log);
    EXPECT_EQ(failed.level_reason, "failed-sensor");
    EXPECT_EQ(failed.failed_sensors, std::vector<int>{5});
    ASSERT_EQ(failed.fan_sets.size(), 8u);
    // A failed sensor sets every chassis fan to 19000 RPM, the supply fans to 18000.
    for (const auto &[fan, set] : failed.fan_sets)
        EXPECT_EQ(set.first, OID_NUMBER_GET(fan) <= 6 ? 19000 : 18000) << fan;
    const std::string text = tool::pass_explanation(manager, failed, {});
    EXPECT_NE(text.find("    the failed-sensor level: the library reported sensor 5 failed, which "
                        "raises the fans to that level\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    warn: [x86_64_tarn_m71_q5] Thermal sensor 5 has failed.\n"),
              std::string::npos)
        << text;
    // The failed sensor is no reading: the hottest is the next hottest.
    ASSERT_TRUE(failed.hottest);
    EXPECT_EQ(failed.sensors[*failed.hottest].first.name, "Switch (External)");

    host::core_overrides() = {};
    const tool::PassExplanation healthy = manager.run_pass(log);
    EXPECT_EQ(healthy.level_reason, "changed");
    EXPECT_EQ(healthy.level, 1);
    EXPECT_EQ(healthy.moved_max, 36000);
}

// An LED setting that the library makes after reading nothing of its own
// stands for the units read for the LEDs just before it.
TEST_F(ManagePass, AggregateLedsStandForTheFansOfTheTrayLeds)
{
    chassis->set_fan_tray(1, sim::UnitState::removed);
    tool::LogCapture log(*platform, false);
    tool::Manager manager(*platform);
    const tool::PassExplanation e = manager.run_pass(log);
    ASSERT_EQ(e.leds.size(), 6u);
    const tool::LedDecision &power = e.leds[0], &health = e.leds[5];
    EXPECT_EQ(OID_NUMBER_GET(power.led), 3u);
    EXPECT_FALSE(power.aggregate);
    ASSERT_EQ(power.units.size(), 2u);
    EXPECT_EQ(power.units[0].name, "PSU-1");
    EXPECT_EQ(OID_NUMBER_GET(health.led), 2u);
    EXPECT_TRUE(health.aggregate);
    ASSERT_EQ(health.units.size(), 6u);
    EXPECT_EQ(health.units[2].state, "absent");
    EXPECT_EQ(health.mode, LED_MODE_YELLOW_BLINKING);
}

} // namespace
