// vexa-platform as an operator finds it, one case a row: the command on a
// chassis of either model, its status, the lines of its output that matter
// (and what must not be there), its standard error, the JSON values it
// reports (nulls included) and what reached the bus. Expected values are the
// hardware's and the interface's as described for these switches: a chassis
// fan's maximum speed is 19000 RPM and at or below 1000 RPM it has failed; a
// supply fan's maximum is 18000 RPM, and a request becomes the duty of the
// first step at or below it (18000: 100 %, 16200: 90 %, 14000: 80 %, 12600:
// 70 %, 10800: 60 %, 9000: 50 %, below: 40 %), a FAN_COMMAND_1 (0x3b) word to
// 0x59 (supply 1) or 0x58 (supply 2) on bus 6 (A) or 2 (B); the CPLDs sit on
// bus 2 (A) or 10 (B); temperatures are millidegrees, a TMP75 in steps of
// 1/16 degree, model B's sensor chip in whole degrees of an unsigned byte.
#include "tool_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>

namespace output_cases_cases
{

using namespace tool_test;
using nlohmann::json;

// How the program is started.
enum class How {
    model,  // on a chassis of the model, with --model
    found,  // on a chassis of the model, the platform left to the program to find
    bare,   // on a chassis without buses (no switch), with --model
    replay, // on a chassis made from a dump of a chassis of the model, nothing named
};

struct Case {
    const char *name;
    const char *model;
    How how;
    std::string scenario; // JSON, or empty
    std::string args;
    int status;
    std::vector<std::string> out_has = {}; // parts of standard output (whole lines end in \n)
    std::vector<std::string> out_lacks = {};
    std::optional<std::string> err = std::string();        // standard error exactly; nullopt: any
    std::vector<std::pair<std::string, json>> values = {}; // JSON pointer and value
    // The writes that reached the bus, as "bus address register data"; nullopt: not looked at.
    std::optional<std::vector<std::string>> writes = std::nullopt;
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const std::string help_line = "Run 'vexa-platform --help' for more information.\n";
const std::string no_switch_a =
    "vexa-platform: error: no switch hardware answers: /dev/i2c-2 (the CPLD bus) is missing; is "
    "this an "
    "x86-64-tarn-m71-q5-r0 switch (model A), with its I2C drivers loaded (i2c-dev and the bus's "
    "controller)?\n";
const std::string no_switch_b =
    "vexa-platform: error: no switch hardware answers: /dev/i2c-10 (the CPLD bus) is missing; is "
    "this an "
    "x86-64-tarn-m73-q6-r0 switch (model B), with its I2C drivers loaded (i2c-dev and the bus's "
    "controller)?\n";
using writes = std::vector<std::string>;
const json thresholds = {{"warning", 45000}, {"critical", 55000}, {"shutdown", 60000}};

// Negative, fractional and extreme readings: model A's TMP75 (sensor 2) at
// -10.5 degrees, board files at 36.512 degrees, -40 degrees and the largest
// int; model B's sensor chip at its largest byte, board files at -0.5 and
// 45.678 degrees.
const std::string a_readings =
    R"({"temperatures": {"2": -10500, "4": 36512, "5": -40000, "6": 2147483647}})";
const std::string b_readings = R"({"temperatures": {"1": 255000, "5": -500, "6": 45678}})";
// A tray out, a fan at 900 RPM, a supply failed; model B: the sensor chip
// silent, a tray failed, a supply removed.
const std::string a_degraded = slurp(scenarios + "/model-a-degraded.json");
const std::string b_faults = slurp(checkers + "/scenarios/model-b-faults.json");
const std::string a_no_coretemp = slurp(checkers + "/scenarios/model-a-missing-coretemp.json");

// clang-format off
const Case cases[] = {
    // ---- a speed carries its unit; below the failure speed only with --force; what was applied
    {.name = "ABareSpeedIsRefusedWithAHint", .model = "a", .how = How::model,
     .args = "fan set 3 50", .status = 2,
     .err = "vexa-platform: speed '50' has no unit: 50% (of the fan's maximum speed) or 50rpm\n" + help_line,
     .writes = writes{}},
    {.name = "BBareSpeedIsRefusedWithAHint", .model = "b", .how = How::model,
     .args = "fan set 7 9000", .status = 2,
     .err = "vexa-platform: speed '9000' has no unit: 9000% (of the fan's maximum speed) or 9000rpm\n" + help_line,
     .writes = writes{}},
    {.name = "AStoppingAChassisFanNeedsForce", .model = "a", .how = How::model,
     .args = "fan set 3 5%", .status = 2,
     .err = "vexa-platform: speed '5%' is 950 RPM (5% of 19000 RPM): fan 3 (Fan Tray 2, Left Fan) counts "
            "as failed at or below 1000 RPM (the library's failure speed); --force sets it even so\n" + help_line,
     .writes = writes{}},
    {.name = "BStoppingAChassisFanNeedsForce", .model = "b", .how = How::model,
     .args = "fan set 1 1000RPM", .status = 2,
     .err = "vexa-platform: speed '1000RPM': fan 1 (Fan Tray 1, Left Fan) counts as failed at or below "
            "1000 RPM (the library's failure speed); --force sets it even so\n" + help_line,
     .writes = writes{}},
    {.name = "AForcedStopIsSetAndReadBack", .model = "a", .how = How::model,
     .args = "fan set 3 5% --force", .status = 0,
     .out_has = {"fan 3 (Fan Tray 2, Left Fan): target 950 RPM (5% of 19000 RPM)\n"}},
    {.name = "BJustAboveTheFailureSpeed", .model = "b", .how = How::model,
     .args = "-j fan set 6 1001rpm", .status = 0,
     .values = {{"/rpm", 1001}, {"/percent", nullptr}, {"/forced", false},
                {"/applied/target_rpm", 1001}, {"/applied/duty_percent", nullptr}}},
    {.name = "ASupplyFanSaysTheDutyItTook", .model = "a", .how = How::model,
     .args = "fan set 7 20%", .status = 0,
     .out_has = {"fan 7 (PSU-1 Fan): 3600 RPM (20% of 18000 RPM) asked, duty 40% (about 7200 RPM) applied\n"},
     .writes = writes{"6 0x59 0x3b 28 00"}},
    {.name = "BSupplyFanSaysTheDutyItTook", .model = "b", .how = How::model,
     .args = "-j fan set 8 16200rpm", .status = 0,
     .values = {{"/rpm", 16200}, {"/applied/duty_percent", 90}, {"/applied/about_rpm", 16200},
                {"/applied/target_rpm", nullptr}},
     .writes = writes{"2 0x58 0x3b 5a 00"}},
    {.name = "BSupplyFanBelowTheLowestStep", .model = "b", .how = How::model,
     .args = "fan set 7 0rpm", .status = 0,
     .out_has = {"fan 7 (PSU-1 Fan): 0 RPM asked, duty 40% (about 7200 RPM) applied\n"},
     .writes = writes{"2 0x59 0x3b 28 00"}},

    // ---- the platform found on the virtual chassis, as on a switch
    {.name = "APlatformFoundOnTheChassis", .model = "a", .how = How::found,
     .args = "show psu", .status = 0,
     .out_has = {"x86-64-tarn-m71-q5-r0\n", "   2  PSU-2:  ok  PS-650AC-F  S/N PS26140002  FRU kind A\n"}},
    {.name = "BPlatformFoundOnTheChassis", .model = "b", .how = How::found,
     .args = "-j show psu", .status = 0,
     .values = {{"/platform/name", "x86-64-tarn-m73-q6-r0"}}},
    {.name = "AReplayOfADumpAsTheManPageWritesIt", .model = "a", .how = How::replay,
     .scenario = a_degraded, .args = "show fan", .status = 0,
     .out_has = {"x86-64-tarn-m71-q5-r0\n", "   3  Fan Tray 2, Left Fan:   absent\n"}},
    {.name = "BReplayOfADumpAsTheManPageWritesIt", .model = "b", .how = How::replay,
     .scenario = b_faults, .args = "show psu", .status = 0,
     .out_has = {"x86-64-tarn-m73-q6-r0\n", "   1  PSU-1:  absent\n"}},

    // ---- no switch hardware: said once, with what to check
    {.name = "ANoSwitchSaidOnce", .model = "a", .how = How::bare,
     .args = "show", .status = 1, .err = no_switch_a},
    {.name = "BNoSwitchSaidOnce", .model = "b", .how = How::bare,
     .args = "fan set 1 50%", .status = 1, .err = no_switch_b},
    {.name = "ANoSwitchAsAJsonDocument", .model = "a", .how = How::bare,
     .args = "--json show fan", .status = 1, .err = no_switch_a,
     .values = {{"/command", "show"}, {"/status", 1},
                {"/error", no_switch_a.substr(std::string("vexa-platform: error: ").size(),
                                             no_switch_a.size() - 23)}}},

    // ---- numbers: each object's beside its name, a tray LED's fans
    {.name = "ANumbersOfFansAndLeds", .model = "a", .how = How::model,
     .args = "show fans leds", .status = 0,
     .out_has = {"   3  Fan Tray 2, Left Fan:    10000 RPM  (52%, target 10000 RPM)  FT-M71F2B  S/N FT26140002  FRU type 2\n",
                 "   8  PSU-2 Fan:                7200 RPM  (40%)  FRU type 1\n",
                 "   1  Master:      green           (SOLID_GREEN)\n",
                 "   6  Fan Tray 0:  green           (SOLID_GREEN)  the LED of fans 1 and 2 (Fan Tray 1)\n",
                 "   8  Fan Tray 2:  green           (SOLID_GREEN)  the LED of fans 5 and 6 (Fan Tray 3)\n"}},
    {.name = "BNumbersOfFansAndLeds", .model = "b", .how = How::model,
     .args = "-j show led fan", .status = 0,
     .values = {{"/fans/2/number", 3}, {"/fans/2/description", "Fan Tray 2, Left Fan"},
                {"/leds/0/fans", nullptr}, {"/leds/5/number", 6}, {"/leds/5/description", "Fan Tray 0"},
                {"/leds/5/fans", json::array({1, 2})}, {"/leds/6/fans", json::array({3, 4})},
                {"/leds/7/fans", json::array({5, 6})}}},
    {.name = "AExplainNamesTheFansOfATrayLed", .model = "a", .how = How::model,
     .scenario = a_degraded, .args = "manage --explain", .status = 0,
     .out_has = {"    Fan Tray 1 (LED 7):  yellow           decided by fan 3 absent, fan 4 absent; "
                 "the LED of fans 3 and 4 (Fan Tray 2)\n"}},
    {.name = "BExplainNamesTheFansOfATrayLed", .model = "b", .how = How::model,
     .scenario = b_faults, .args = "-j manage", .status = 0, .err = std::nullopt,
     .values = {{"/passes/0/leds/decisions/3/number", 8}, {"/passes/0/leds/decisions/3/mode", "yellow"},
                {"/passes/0/leds/decisions/3/fans", json::array({5, 6})},
                {"/passes/0/leds/decisions/0/fans", nullptr}}},
    {.name = "AScenarioTraysAsTheFansNameThem", .model = "a", .how = How::model,
     .scenario = R"({"units": {"trays": {"1": "removed"}}})", .args = "show fan", .status = 0,
     .out_has = {"   1  Fan Tray 1, Left Fan:   absent\n", "   2  Fan Tray 1, Right Fan:  absent\n"},
     .out_lacks = {"   3  Fan Tray 2, Left Fan:   absent"}},
    {.name = "BScenarioTraysAsTheFansNameThem", .model = "b", .how = How::model,
     .scenario = R"({"units": {"trays": {"2": "failed"}}})", .args = "-j show fan", .status = 0,
     .values = {{"/fans/2/state", "failed"}, {"/fans/3/state", "failed"}, {"/fans/4/state", "ok"}}},

    // ---- a failed fan carries no speed; removed units no readings
    {.name = "AFailedFanWithoutASpeed", .model = "a", .how = How::model,
     .scenario = a_degraded, .args = "show fan", .status = 0,
     .out_has = {"   5  Fan Tray 3, Left Fan:   FAILED  (target 10000 RPM)  FT-M71F2B  S/N "
                 "CN0FX8RWCET00\\x0e\\x05\\x141002  FRU type 2\n",
                 "   8  PSU-2 Fan:              FAILED\n"},
     .out_lacks = {"(0%"}},
    {.name = "AFailedAndRemovedFansAsJson", .model = "a", .how = How::model,
     .scenario = a_degraded, .args = "-j show fan", .status = 0,
     .values = {{"/fans/4/state", "failed"}, {"/fans/4/rpm", nullptr}, {"/fans/4/percentage", nullptr},
                {"/fans/4/target_rpm", 10000},
                {"/fans/2/state", "absent"}, {"/fans/2/rpm", nullptr}, {"/fans/2/percentage", nullptr},
                {"/fans/2/model", ""}, {"/fans/2/type", nullptr},
                {"/fans/7/state", "failed"}, {"/fans/7/rpm", nullptr},
                {"/fans/5/rpm", 10000}, {"/fans/5/percentage", 52}}},
    // The dump keeps what the fan's attribute holds.
    {.name = "ADumpKeepsTheFailedFansReading", .model = "a", .how = How::model,
     .scenario = a_degraded, .args = "dump -", .status = 0,
     .out_has = {"\"/sys/bus/i2c/devices/3-0029/fan1_input\": {\n        \"text\": \"900\\n\""}},
    {.name = "BFailedAndRemovedFansAsJson", .model = "b", .how = How::model,
     .scenario = b_faults, .args = "-j show fan psu", .status = 0,
     .values = {{"/fans/4/rpm", nullptr}, {"/fans/5/percentage", nullptr},
                {"/fans/6/state", "absent"}, {"/fans/6/rpm", nullptr},
                {"/psus/0/state", "absent"}, {"/psus/0/kind", nullptr}, {"/psus/0/model", ""}}},

    // ---- FRU types and kinds named; padding blanks trimmed
    {.name = "AFruTypeAndKindAndTrimmedTexts", .model = "a", .how = How::model,
     .args = "-j show fan psu", .status = 0,
     .out_has = {"\"model\": \"FT-M71F2B\","}, .out_lacks = {"FT-M71F2B \""},
     .values = {{"/fans/0/model", "FT-M71F2B"}, {"/fans/0/type", 1}, {"/fans/2/type", 2},
                {"/psus/0/model", "PS-650AC-F"}, {"/psus/0/kind", "A"}}},
    {.name = "BFruTypeAndKindAsText", .model = "b", .how = How::model,
     .args = "show fan psu", .status = 0,
     .out_has = {"  FT-M73F2B  S/N FT26140002  FRU type 2\n", "  S/N PS26140002  FRU kind A\n"},
     .out_lacks = {"FT-M73F2B   S/N", "  type ", "  kind "}},
    // The dump keeps the field's bytes: "FT-M71F2B" and its blank (0x20).
    {.name = "ADumpKeepsThePaddedBytes", .model = "a", .how = How::model,
     .args = "dump -", .status = 0,
     .out_has = {" 46 54 2d 4d 37 31 46 32 42 20 "}},

    // ---- the small ones
    {.name = "APluralsAndTheHeaderAlways", .model = "a", .how = How::model,
     .args = "show psus", .status = 0,
     .out_has = {"x86-64-tarn-m71-q5-r0\nLibrary: ", "\nPower supplies\n"}, .out_lacks = {"Thermal sensors"}},
    {.name = "BSingularPortAndTheHeaderAlways", .model = "b", .how = How::model,
     .args = "show port", .status = 0,
     .out_has = {"x86-64-tarn-m73-q6-r0\n", "Optical ports (32 ports, 6 modules)\n"}},
    {.name = "AModelInAnyCaseAndShortJson", .model = "a", .how = How::found,
     .args = "-m A -j show psu", .status = 0,
     .values = {{"/platform/name", "x86-64-tarn-m71-q5-r0"}, {"/psus/1/number", 2}}},
    {.name = "BUsageErrorAsAJsonDocument", .model = "b", .how = How::model,
     .args = "--json fan set 9 50%", .status = 2,
     .err = "vexa-platform: fan 9: this platform's fans are 1-8\n" + help_line,
     .values = {{"/command", "fan set"}, {"/status", 2}, {"/error", "fan 9: this platform's fans are 1-8"}},
     .writes = writes{}},
    {.name = "AUnknownKind", .model = "a", .how = How::model,
     .args = "show gauges", .status = 2,
     .err = "vexa-platform: kind 'gauges': show takes thermal, fan, psu, led, ports and eeprom, in the "
            "singular or the plural\n" + help_line},

    // ---- readings exactly: negative, fractional, extreme; nulls where there is none
    {.name = "AReadingsAsText", .model = "a", .how = How::model,
     .scenario = a_readings, .args = "show thermal", .status = 0,
     .out_has = {"   2  CPU (External):     -10.5°C  (warning +45.0°C, critical +55.0°C, shutdown +60.0°C)\n",
                 "   4  Switch (External):  +36.5°C  (warning",
                 "   5  QSFP Cages:         -40.0°C  (warning",
                 "   6  SFP Cages:          +2147483.6°C  (warning"},
     .out_lacks = {"+246", "+4294"}},
    {.name = "AReadingsAsJson", .model = "a", .how = How::model,
     .scenario = a_readings, .args = "-j show thermal", .status = 0,
     .values = {{"/thermal/1/temperature_mc", -10500}, {"/thermal/1/temperature_c", -10.5},
                {"/thermal/3/temperature_mc", 36512}, {"/thermal/3/temperature_c", 36.512},
                {"/thermal/4/temperature_mc", -40000}, {"/thermal/4/temperature_c", -40.0},
                {"/thermal/5/temperature_mc", 2147483647}, {"/thermal/5/temperature_c", 2147483.647},
                {"/thermal/5/thresholds_mc", thresholds}}},
    {.name = "BReadingsAsText", .model = "b", .how = How::model,
     .scenario = b_readings, .args = "show thermal", .status = 0,
     .out_has = {"   1  CPU0:               +255.0°C  (warning",
                 "   5  Switch (External):  -0.5°C  ",
                 "   6  Ambient:            +45.7°C  "}},
    {.name = "BReadingsAsJson", .model = "b", .how = How::model,
     .scenario = b_readings, .args = "-j show thermal", .status = 0,
     .values = {{"/thermal/0/temperature_mc", 255000}, {"/thermal/4/temperature_mc", -500},
                {"/thermal/4/temperature_c", -0.5}, {"/thermal/5/temperature_c", 45.678}}},
    // A failed sensor has no temperature; its thresholds are the table's.
    {.name = "BFailedSensorsWithoutATemperature", .model = "b", .how = How::model,
     .scenario = b_faults, .args = "-j show thermal", .status = 0, .err = std::nullopt,
     .values = {{"/thermal/0/state", "failed"}, {"/thermal/0/temperature_mc", nullptr},
                {"/thermal/0/temperature_c", nullptr}, {"/thermal/0/thresholds_mc", thresholds},
                {"/thermal/2/temperature_mc", nullptr}, {"/thermal/6/temperature_mc", 61000}}},
    {.name = "BFailedSensorsAsText", .model = "b", .how = How::model,
     .scenario = b_faults, .args = "show thermal", .status = 0,
     .out_has = {"   1  CPU0:               FAILED  (warning +45.0°C, critical +55.0°C, shutdown +60.0°C)\n"},
     .out_lacks = {"+0.0°C"}, .err = std::nullopt},
    // A sensor the library could not read: neither a temperature nor thresholds.
    {.name = "AUnreadSensorWithNeitherTemperatureNorThresholds", .model = "a", .how = How::model,
     .scenario = a_no_coretemp, .args = "-j show thermal", .status = 1,
     .err = "vexa-platform: error: thermal sensor 0x02000001 (CPU Core): ST_MISSING: not there\n",
     .values = {{"/thermal/0/state", "error"}, {"/thermal/0/status", "ST_MISSING"},
                {"/thermal/0/temperature_mc", nullptr}, {"/thermal/0/temperature_c", nullptr},
                {"/thermal/0/thresholds_mc", nullptr}, {"/failures", 1}}},
};
// clang-format on

class OutputCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(OutputCases, AsTheOperatorSeesIt)
{
    const Case &c = GetParam();
    vexa_test::TempDir dir;
    const std::string scenario = c.scenario.empty() ? "" : dir.put("scenario.json", c.scenario);
    const std::string log = dir.file("tx.jsonl");
    std::string chassis = chassis_sim + " --transactions " + log;
    std::string args = c.args;
    switch (c.how) {
    case How::model:
        chassis += " --model " + std::string(c.model);
        args = "--model " + std::string(c.model) + " " + args;
        break;
    case How::found:
        chassis += " --model " + std::string(c.model);
        break;
    case How::bare:
        chassis += " --model bare";
        args = "--model " + std::string(c.model) + " " + args;
        break;
    case How::replay: {
        const std::string dump = dir.file("dump.json");
        const Result d = run(chassis_sim + " --model " + c.model +
                             (scenario.empty() ? "" : " --scenario " + scenario) + " -- " +
                             program + " --model " + c.model + " dump " + dump);
        ASSERT_EQ(d.status, 0) << d.err;
        chassis += " --from-dump " + dump;
        break;
    }
    }
    if (!scenario.empty() && c.how != How::replay)
        chassis += " --scenario " + scenario;
    const Result r = run(chassis + " -- " + program + " " + args);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    for (const std::string &part : c.out_has)
        EXPECT_NE(r.out.find(part), std::string::npos) << "missing: " << part << "\n" << r.out;
    for (const std::string &part : c.out_lacks)
        EXPECT_EQ(r.out.find(part), std::string::npos) << "there: " << part << "\n" << r.out;
    if (c.err) {
        EXPECT_EQ(r.err, *c.err);
    }
    if (!c.values.empty()) {
        const json doc = json::parse(r.out, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << r.out;
        for (const auto &[pointer, value] : c.values) {
            const json::json_pointer at(pointer);
            ASSERT_TRUE(doc.contains(at)) << pointer << "\n" << r.out;
            EXPECT_EQ(doc.at(at), value) << pointer;
        }
        EXPECT_EQ(schema_errors(dir.put("doc.json", r.out)), "");
    }
    if (c.writes) {
        EXPECT_EQ(writes_in(slurp(log)), *c.writes);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OutputCases, ::testing::ValuesIn(cases),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace output_cases_cases
