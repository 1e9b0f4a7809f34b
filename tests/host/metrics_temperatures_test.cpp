// The temperatures of --metrics, as the readings are: negative, fractional
// and extreme values whole (millidegrees / 1000, the shortest text that reads
// back as the value), on both models. Model A's TMP75 (sensor 2) reads in
// steps of 1/16 degree, model B's sensor chip (sensor 1) in whole degrees of
// an unsigned byte, the board sensors' files any millidegree value.
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <map>

namespace metrics_temperatures_cases
{

using namespace tool_test;

// The value of each sample of a family, by its "sensor" label.
std::map<std::string, std::string> by_sensor(const std::string &metrics, const std::string &family)
{
    std::map<std::string, std::string> values;
    for (const std::string &line : lines_of(metrics)) {
        if (line.rfind(family + "{", 0) != 0)
            continue;
        const size_t label = line.find("sensor=\"");
        const size_t close = line.rfind("} ");
        if (label == std::string::npos || close == std::string::npos)
            continue;
        const size_t start = label + 8;
        values[line.substr(start, line.find('"', start) - start)] = line.substr(close + 2);
    }
    return values;
}

TEST(MetricsTemperatures, NegativeFractionalAndExtremeReadingsWhole)
{
    const struct {
        const char *model;
        std::string scenario;
        std::map<std::string, std::string> celsius; // by sensor number
    } cases[] = {
        {"a",
         R"({"temperatures": {"2": -10500, "4": 36512, "5": -40000, "6": 2147483647}})",
         {{"2", "-10.5"}, {"4", "36.512"}, {"5", "-40"}, {"6", "2147483.647"}}},
        {"b",
         R"({"temperatures": {"1": 255000, "5": -500, "6": 45678, "7": 1}})",
         {{"1", "255"}, {"5", "-0.5"}, {"6", "45.678"}, {"7", "0.001"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        vexa_test::TempDir dir;
        const Result r =
            run_tool(c.model, "--metrics show thermal", dir.put("scenario.json", c.scenario));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto values = by_sensor(r.out, "vexa_thermal_temperature_celsius");
        for (const auto &[sensor, value] : c.celsius) {
            const auto it = values.find(sensor);
            ASSERT_NE(it, values.end()) << "sensor " << sensor << "\n" << r.out;
            EXPECT_EQ(it->second, value) << "sensor " << sensor;
        }
        EXPECT_EQ(metrics_errors(dir.put("metrics.prom", r.out)), "");
    }
}

} // namespace metrics_temperatures_cases
