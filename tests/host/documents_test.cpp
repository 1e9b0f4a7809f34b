// Every command's --json document, on both models, healthy and with faults,
// is valid against the JSON Schema in the repository (checked by
// python3-jsonschema), and the --metrics output of show and manage is taken
// whole by the Prometheus client's parser.
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include <tuple>

namespace documents_cases
{

using namespace tool_test;

// An empty scenario leaves the model healthy. The name becomes part of the test's name, so it must
// be unique and hold only letters and digits.
struct Chassis {
    const char *name;
    const char *model;
    std::string scenario;
};

const Chassis chassis_cases[] = {
    {"AHealthy", "a", ""},
    {"ADegraded", "a", scenarios + "/model-a-degraded.json"},
    {"AMissingCoretemp", "a", checkers + "/scenarios/model-a-missing-coretemp.json"},
    {"BHealthy", "b", ""},
    {"BFaults", "b", checkers + "/scenarios/model-b-faults.json"},
    {"BHot", "b", scenarios + "/model-b-hot.json"},
};

// The commands with --json, and whether they may end with status 1 on that
// chassis (a read the library reports failed still gives a document).
const char *const json_commands[] = {
    "show",
    "show thermal",
    "show fan",
    "show psu",
    "show led",
    "show ports",
    "show eeprom",
    "show fan psu ports",
    "check",
    "manage",
    "manage --count 2 --interval 0",
    "fan set 1 50%",
    "fan set 7 9000rpm",
    "fan set 3 0% --force",
    "led set 6 off",
    "led set 6 yellow",
    "port 0 eeprom",
    "port 2 eeprom",
    "port 0 control",
    "port {qsfp} control reset",
    "port {qsfp} control lp-mode 1",
    "cpld dump",
    "dump -",
    "init",
};

// GoogleTest finds this by argument type and prints the short name in failure messages instead of
// the raw bytes of the struct.
void PrintTo(const Chassis &c, std::ostream *os)
{
    *os << c.name;
}

// Holds no state: each test makes its own temporary directory, so the cases do not share files.
class Documents : public ::testing::TestWithParam<Chassis>
{
};

TEST_P(Documents, EveryCommandsJsonIsValid)
{
    const Chassis &c = GetParam();
    vexa_test::TempDir dir;
    std::vector<std::string> files;
    for (std::string command : json_commands) {
        // A QSFP port: model A's are 48 to 53, all of model B's are.
        if (const size_t at = command.find("{qsfp}"); at != std::string::npos)
            command.replace(at, 6, c.model == std::string("a") ? "48" : "0");
        SCOPED_TRACE(command);
        const Result r = run_tool(c.model, std::string("--json ") + command, c.scenario);
        // 0, or 1 when the platform reported a failure; never a usage error
        // (check's 2 is CRITICAL).
        EXPECT_TRUE(r.status == 0 || r.status == 1 ||
                    (r.status == 2 && std::string(command) == "check"))
            << r.status << r.err;
        ASSERT_FALSE(r.out.empty()) << r.err;
        // The file's name says which command's document did not validate.
        std::string name = std::to_string(files.size()) + "-" + command;
        for (char &ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        files.push_back(dir.put(name + ".json", r.out));
    }
    EXPECT_EQ(schema_errors(files), "");
}

// With --json, dump to a file makes two documents: the state in the file and a confirmation on
// standard output. Both must validate, and status 1 is not accepted here, even on the faulty
// chassis.
TEST_P(Documents, DumpToAFileAndItsConfirmationAreValid)
{
    const Chassis &c = GetParam();
    vexa_test::TempDir dir;
    const std::string dump = dir.file("state.json");
    const Result r = run_tool(c.model, "--json dump " + dump, c.scenario);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(schema_errors(dir.put("confirmation.json", r.out)), "") << r.out;
    EXPECT_EQ(schema_errors(dump), "");
}

// Taken whole by the Prometheus client's parser, one label set a family,
// and clean for promtool's lint.
TEST_P(Documents, MetricsOfShowAndManageParse)
{
    const Chassis &c = GetParam();
    vexa_test::TempDir dir;
    for (const char *command : {"show", "show fan", "manage", "manage --count 2 --interval 0"}) {
        SCOPED_TRACE(command);
        const Result r = run_tool(c.model, std::string("--metrics ") + command, c.scenario);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
        const std::string file = dir.put("metrics.prom", r.out);
        EXPECT_EQ(metrics_errors(file), "") << r.out;
        EXPECT_EQ(promtool_errors(file), "") << r.out;
    }
}

// The generator gives readable names such as Chassis/Documents.MetricsOfShowAndManageParse/BHot,
// which can be used to filter for one chassis.
INSTANTIATE_TEST_SUITE_P(Chassis, Documents, ::testing::ValuesIn(chassis_cases),
                         [](const auto &p) { return std::string(p.param.name); });

// The values in the documents are the hardware's.
TEST(DocumentValues, ShowOfModelA)
{
    vexa_test::TempDir dir;
    const Result r = run_tool("a", "--json show");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string d = r.out;
    EXPECT_NE(d.find("\"schema_version\": 2"), std::string::npos);
    EXPECT_NE(d.find("\"versions\": \"2.1.3\""), std::string::npos);
    EXPECT_NE(d.find("\"temperature_mc\": 43000"), std::string::npos);
    EXPECT_NE(d.find("\"thresholds_mc\": {\n        \"critical\": 55000,\n        \"shutdown\": "
                     "60000,\n        \"warning\": 45000\n      }"),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("\"alarm\": null"), std::string::npos) << d;
    EXPECT_EQ(d.find("\"alarm\": \""), std::string::npos) << d;
    EXPECT_NE(d.find("\"percentage\": 52"), std::string::npos);
    EXPECT_NE(d.find("\"failures\": 0"), std::string::npos);
}

// Each reading under its own family, the unit by its number alone and its
// name in an info family; thresholds and enumerations as numbers.
TEST(DocumentValues, MetricsCarryTheReadings)
{
    const Result show = run_tool("a", "--metrics show", scenarios + "/model-a-degraded.json");
    ASSERT_EQ(show.status, 0) << show.err;
    for (const char *sample : {
             "vexa_platform_info{platform=\"x86-64-tarn-m71-q5-r0\"} 1\n",
             "vexa_cpld_versions_info{versions=\"2.1.3\"} 1\n",
             "vexa_thermal_info{sensor=\"4\",description=\"Switch (External)\"} 1\n",
             "vexa_thermal_temperature_celsius{sensor=\"4\"} 61\n",
             "vexa_thermal_warning_celsius{sensor=\"4\"} 45\n",
             "vexa_thermal_critical_celsius{sensor=\"4\"} 55\n",
             "vexa_thermal_shutdown_celsius{sensor=\"4\"} 60\n",
             // 61 degrees: shutdown (3); 52: warning (1); 41: none.
             "vexa_thermal_alarm{sensor=\"4\"} 3\n",
             "vexa_thermal_alarm{sensor=\"5\"} 1\n",
             "vexa_thermal_alarm{sensor=\"2\"} 0\n",
             "vexa_fan_info{fan=\"3\",description=\"Fan Tray 2, Left Fan\"} 1\n",
             "vexa_fan_present{fan=\"3\"} 0\n",
             "vexa_fan_speed_rpm{fan=\"1\"} 10000\n",
             "vexa_fan_target_rpm{fan=\"1\"} 10000\n",
             "vexa_psu_failed{psu=\"2\"} 1\n",
             // LED_MODE_GREEN is 16.
             "vexa_led_mode{led=\"2\"} 16\n",
             "vexa_port_present{port=\"48\"} 0\n",
             "vexa_port_present{port=\"5\"} 1\n",
             "vexa_port_rx_los{port=\"5\"} 0\n",
             "vexa_port_tx_fault{port=\"5\"} 0\n",
             "vexa_platform_read_failures 0\n",
         })
        EXPECT_NE(show.out.find(sample), std::string::npos) << sample;
    // RX loss only where a module is: port 4 is an empty SFP+ cage.
    EXPECT_EQ(show.out.find("vexa_port_rx_los{port=\"4\"}"), std::string::npos) << show.out;
    // 61 degrees is level 3: chassis fans 16000 RPM, supply fans 16200 RPM;
    // the Power LED blinks yellow (15) for the failed supply.
    const Result manage = run_tool("a", "--metrics manage", scenarios + "/model-a-degraded.json");
    ASSERT_EQ(manage.status, 0) << manage.err;
    for (const char *sample :
         {"vexa_management_passes_total 1\n", "vexa_management_level 3\n",
          "vexa_management_hottest_celsius 61\n", "vexa_management_hottest_sensor 4\n",
          "vexa_management_fan_speed_set_rpm{fan=\"6\"} 16000\n",
          "vexa_management_fan_speed_set_rpm{fan=\"8\"} 16200\n", "vexa_led_mode{led=\"3\"} 15\n",
          "vexa_thermal_temperature_celsius{sensor=\"4\"} 61\n"})
        EXPECT_NE(manage.out.find(sample), std::string::npos) << sample << manage.out;
}

// The checkers are real: what breaks the schema or the format is caught.
TEST(Checkers, RefuseBrokenDocumentsAndMetrics)
{
    vexa_test::TempDir dir;
    const Result r = run_tool("a", "--json show psu");
    ASSERT_EQ(r.status, 0);
    std::string wrong_version = r.out;
    wrong_version.replace(wrong_version.find("\"schema_version\": 2"), 19, "\"schema_version\": 1");
    EXPECT_NE(schema_errors(dir.put("v1.json", wrong_version)), "");
    std::string wrong_state = r.out;
    wrong_state.replace(wrong_state.find("\"state\": \"ok\""), 13, "\"state\": \"fine\"");
    EXPECT_NE(schema_errors(dir.put("state.json", wrong_state)), "");
    // Checked together, a broken document among good ones is named alone.
    const std::string good = dir.put("good.json", r.out);
    const std::string together = schema_errors({good, dir.file("state.json"), good});
    EXPECT_NE(together.find(dir.file("state.json") + ": "), std::string::npos) << together;
    EXPECT_EQ(together.find(good + ": "), std::string::npos) << together;
    EXPECT_EQ(schema_errors({good, good}), "");
    EXPECT_NE(schema_errors(dir.put("cut.json", r.out.substr(0, r.out.size() / 2))), "");

    EXPECT_NE(metrics_errors(dir.put("bad.prom", "# TYPE x gauge\nx{a=\"1\" 3\n")), "");
    EXPECT_NE(metrics_errors(dir.put("twice.prom", "# TYPE x gauge\nx 1\nx 2\n")), "");
    EXPECT_NE(metrics_errors(dir.put("sets.prom", "# TYPE x gauge\nx{a=\"1\"} 1\nx{b=\"1\"} 2\n")),
              "");
    EXPECT_NE(promtool_errors(dir.put("lint.prom", "# HELP x_count An x.\n# TYPE x_count counter\n"
                                                   "x_count 1\n")),
              "");
    EXPECT_EQ(metrics_errors(dir.put("good.prom", "# HELP x An x.\n# TYPE x gauge\nx 1\n")), "");
}

} // namespace documents_cases
