// The alarm of a reading: the highest of the three thresholds it is at or
// above, as the hardware gives them (45, 55 and 60 degrees, in
// millidegrees), and none without a reading or without thresholds.
#include "thresholds.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace vexa::tool;

ThermalView sensor(int temperature, uint32_t status = STATUS_PRESENT, int result = 0,
                   uint32_t caps = THERMAL_CAPS_ALL)
{
    ThermalView t{0x02000004, result, {}};
    t.record.status = status;
    t.record.caps = caps;
    t.record.temperature = temperature;
    t.record.threshold_1 = 45000;
    t.record.threshold_2 = 55000;
    t.record.threshold_3 = 60000;
    return t;
}

TEST(Thresholds, TheHighestCrossedIsTheAlarm)
{
    const struct {
        ThermalView t;
        Alarm alarm;
    } cases[] = {
        {sensor(44999), Alarm::none},
        {sensor(45000), Alarm::warning},
        {sensor(54999), Alarm::warning},
        {sensor(55000), Alarm::critical},
        {sensor(60000), Alarm::shutdown},
        {sensor(82000), Alarm::shutdown},
        {sensor(-5000), Alarm::none},
        // No reading: failed, absent, not read; no thresholds.
        {sensor(82000, STATUS_PRESENT | STATUS_FAILED), Alarm::none},
        {sensor(82000, 0), Alarm::none},
        {sensor(82000, STATUS_PRESENT, -13), Alarm::none},
        {sensor(82000, STATUS_PRESENT, 0, 0), Alarm::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.t.record.temperature);
        EXPECT_EQ(alarm_of(c.t), c.alarm);
    }
    EXPECT_EQ(alarm_name(Alarm::none), "");
    EXPECT_EQ(alarm_name(Alarm::critical), "critical");
    EXPECT_EQ(thresholds_of(sensor(0)), (std::array<int, 3>{45000, 55000, 60000}));
    EXPECT_FALSE(thresholds_of(sensor(0, STATUS_PRESENT, 0, 0)));
}

} // namespace
