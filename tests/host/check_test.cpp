// check as a monitoring system runs it: the summary line, a line per
// problem and the plugin's exit status (0 OK, 1 WARNING, 2 CRITICAL,
// 3 UNKNOWN), on healthy and faulty chassis of both models. The thresholds
// are the hardware's, 45, 55 and 60 degrees: warning, critical, shutdown.
#include "tool_run.hpp"

#include <gtest/gtest.h>

namespace check_cases
{

using namespace tool_test;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

TEST(Check, StatusAndALinePerProblem)
{
    const struct {
        const char *name;
        std::string model, scenario;
        int status;
        std::vector<std::string> lines;
    } cases[] = {
        {"healthy A",
         "a",
         "",
         0,
         {"OK - no problem: 6 thermal sensors, 8 fans, 2 power supplies, 12 optical modules"}},
        {"healthy B",
         "b",
         "",
         0,
         {"OK - no problem: 7 thermal sensors, 8 fans, 2 power supplies, 6 optical modules"}},
        // 50 degrees; a failed module: RX loss, TX fault, and its memory
        // does not answer.
        {"warm A",
         "a",
         checkers + "/scenarios/model-a-warm.json",
         1,
         {"WARNING - thermal sensor 4 (Switch (External)) at +50.0°C, at or above its warning "
          "threshold +45.0°C; 3 more problems",
          "WARNING: thermal sensor 4 (Switch (External)) at +50.0°C, at or above its warning "
          "threshold +45.0°C",
          "WARNING: port 5: the module's receiver has lost its signal (RX loss)",
          "WARNING: port 5: the module reports a transmitter fault (TX fault)",
          "WARNING: module EEPROM of port 5 could not be read: ST_I2C_FAILED: I2C transfer "
          "failed"}},
        // 56 degrees, a tray out, a supply failed (its fan goes with it).
        {"critical A",
         "a",
         checkers + "/scenarios/model-a-critical.json",
         2,
         {"CRITICAL - thermal sensor 5 (QSFP Cages) at +56.0°C, at or above its critical "
          "threshold +55.0°C; 3 more problems",
          "CRITICAL: thermal sensor 5 (QSFP Cages) at +56.0°C, at or above its critical "
          "threshold +55.0°C",
          "CRITICAL: power supply 2 (PSU-2) has failed",
          "CRITICAL: fan 3 (Fan Tray 2, Left Fan) is absent",
          "CRITICAL: fan 4 (Fan Tray 2, Right Fan) is absent"}},
        // The sensor chip silent, 61 degrees at the NIC, a supply out, a tray failed.
        {"faulty B",
         "b",
         checkers + "/scenarios/model-b-faults.json",
         2,
         {"CRITICAL - thermal sensor 7 (NIC) at +61.0°C, at or above its shutdown threshold "
          "+60.0°C; 6 more problems",
          "CRITICAL: thermal sensor 7 (NIC) at +61.0°C, at or above its shutdown threshold +60.0°C",
          "CRITICAL: power supply 1 (PSU-1) is absent",
          "CRITICAL: fan 5 (Fan Tray 3, Left Fan) has failed",
          "CRITICAL: fan 6 (Fan Tray 3, Right Fan) has failed",
          "WARNING: thermal sensor 1 (CPU0) has failed",
          "WARNING: thermal sensor 2 (CPU1) has failed",
          "WARNING: thermal sensor 3 (CPU2) has failed"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::TempDir dir;
        const std::string log = dir.file("tx.jsonl");
        const Result r = run(on_chassis(c.model, "check", c.scenario, "--transactions " + log));
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_EQ(lines_of(r.out), c.lines);
        // It reads and sets nothing: no supply's fan command, no LED register.
        for (const std::string &line : lines_of(slurp(log))) {
            EXPECT_FALSE(has(line, "\"kind\":\"word-data-write\"")) << line;
            EXPECT_FALSE(has(
                line, "\"address\":\"0x32\",\"kind\":\"byte-data-write\",\"register\":\"0x07\","))
                << line;
        }
        const Result json = run(on_chassis(c.model, "--json check", c.scenario));
        EXPECT_EQ(json.status, c.status);
        EXPECT_TRUE(has(json.out, "\"exit_status\": " + std::to_string(c.status) + ","))
            << json.out;
        EXPECT_TRUE(has(json.out, "\"summary\": \"" + c.lines[0] + "\"")) << json.out;
        EXPECT_EQ(schema_errors(dir.put("check.json", json.out)), "");
    }
}

// UNKNOWN when the platform cannot be read at all, and for a usage error:
// a plugin's 2 would read as CRITICAL.
TEST(Check, UnknownWhenThePlatformCannotBeRead)
{
    // A chassis without the switch's parts: no CPLD bus answers, which is
    // said once, before the library is asked for anything.
    const Result bare = run(chassis_sim + " --model bare -- " + program + " --model a check");
    EXPECT_EQ(bare.status, 3);
    EXPECT_EQ(bare.out, "UNKNOWN - no switch hardware answers: /dev/i2c-2 (the CPLD bus) is "
                        "missing; is this an x86-64-tarn-m71-q5-r0 switch (model A), with its I2C "
                        "drivers loaded (i2c-dev and the bus's controller)?\n");

    vexa_test::TempDir dir;
    const Result none = run(program + " --library /nonexistent/libvexa.so check");
    EXPECT_EQ(none.status, 3);
    EXPECT_EQ(none.out.rfind("UNKNOWN - cannot load /nonexistent/libvexa.so (--library "
                             "/nonexistent/libvexa.so): ",
                             0),
              0u)
        << none.out;
    EXPECT_EQ(none.err.rfind("vexa-platform: error: cannot load /nonexistent/libvexa.so", 0), 0u)
        << none.err;
    const Result json = run(program + " --library /nonexistent/libvexa.so --json check");
    EXPECT_EQ(json.status, 3);
    EXPECT_TRUE(has(json.out, "\"status\": \"UNKNOWN\"")) << json.out;
    EXPECT_EQ(schema_errors(dir.put("unknown.json", json.out)), "");

    for (const char *args : {"check now", "--metrics check", "check --verbose"}) {
        SCOPED_TRACE(args);
        const Result usage = run(program + " --model a " + args);
        EXPECT_EQ(usage.status, 3);
        EXPECT_TRUE(has(usage.err, "Run 'vexa-platform --help' for more information."))
            << usage.err;
    }
}

} // namespace check_cases
