// manage as the core runs it: the library's passes set the fans and LEDs
// through the stand-in core, and --explain tells the decisions from what the
// library read and set and from its messages. Levels and speeds are the
// hardware's thermal table: 36 degrees is level 1 (10000 RPM, supply fans
// 10800 RPM, a duty of 60 %), 61 degrees level 3 (16000 RPM, 16200 RPM, 90 %),
// 82 degrees level 5 (19000 RPM, 18000 RPM, 100 %).
#include "tool_run.hpp"

#include <gtest/gtest.h>

namespace manage_cases
{

using namespace tool_test;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

TEST(Manage, ExplainsAPassOfModelA)
{
    vexa_test::TempDir dir;
    const std::string log = dir.file("tx.jsonl");
    const Result r = run(on_chassis("a", "manage --explain", scenarios + "/model-a-degraded.json",
                                    "--transactions " + log));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "the library's messages are part of the explanation";
    for (
        const char *line : {
            "Pass 1\n",
            "  Fan control (vexa_sysi_platform_manage_fans: ST_OK)\n",
            "    read Switch (External):  +61.0°C\n",
            "    read QSFP Cages:         +52.0°C\n",
            "    read SFP Cages:          absent\n",
            "    hottest: Switch (External) at +61.0°C\n",
            "    level 3: the library moved to it for the hottest reading, 61000 millidegrees\n",
            "    set fans 1-6 16000 RPM, fans 7-8 16200 RPM\n",
            "    Power (LED 3):       yellow-blinking  decided by PSU-2 failed (PSU-1 ok)\n",
            "    Fan Tray 0 (LED 6):  green            all ok: fan 1 ok, fan 2 ok; the LED of fans "
            "1 and 2 (Fan Tray 1)\n",
            "    Fan Tray 1 (LED 7):  yellow           decided by fan 3 absent, fan 4 absent; the "
            "LED of fans 3 and 4 (Fan Tray 2)\n",
            "    Fan Tray 2 (LED 8):  yellow           decided by fan 5 failed (fan 6 ok); the LED "
            "of fans 5 and 6 (Fan Tray 3)\n",
            "    System Fan (LED 4):  yellow-blinking  decided by fan 3 absent, fan 4 absent, fan "
            "5 "
            "failed (fan 1 ok, fan 2 ok, fan 6 ok), as read for the LEDs before it\n",
            "    info: [x86_64_tarn_m71_q5] Moving to thermal level 3 (max=61000)\n",
        })
        EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
    // The supply fans got the duty of 16200 RPM: 90 % (0x5a), with PEC.
    const std::vector<std::string> psu1 = duty_writes(slurp(log), 6, 0x59);
    ASSERT_EQ(psu1.size(), 1u) << slurp(log);
    EXPECT_EQ(psu1[0], "5a 00");
}

TEST(Manage, ExplainsPassesOfModelBAndAnUnchangedLevel)
{
    vexa_test::TempDir dir;
    const std::string log = dir.file("tx.jsonl");
    const Result r = run(on_chassis("b", "manage --count 2 --interval 0 --explain",
                                    scenarios + "/model-b-hot.json", "--transactions " + log));
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *line : {
             "    read NIC:                +82.0°C\n",
             "    hottest: NIC at +82.0°C\n",
             "    level 5: the library moved to it for the hottest reading, 82000 millidegrees\n",
             "    set fans 1-6 19000 RPM, fans 7-8 18000 RPM\n",
             "    Power (LED 2):       green            all ok: PSU-1 ok, PSU-2 ok\n",
             "    Fan (LED 3):         green            all ok: fan 1 ok, fan 2 ok, fan 3 ok, fan "
             "4 ok, "
             "fan 5 ok, fan 6 ok, as read for the LEDs before it\n",
             "Pass 2\n",
             "    level 5, unchanged: the library reports every change of level and reported "
             "none\n",
         })
        EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
    // Model B's supplies are on bus 2; 18000 RPM is a duty of 100 % in both passes.
    EXPECT_EQ(duty_writes(slurp(log), 2, 0x58), (std::vector<std::string>{"64 00", "64 00"}));
}

// Fan control fails safe: a pass in which no watched sensor of model A
// (sensors 4 to 6, the files 3-004c, 3-004d and 3-004e) gave a temperature
// runs the fans at the top level (19000 RPM, supply fans 18000 RPM: a duty
// of 100 %, 0x64), and the explanation says why.
TEST(Manage, NoSensorReadSetsTheTopLevelAndIsExplained)
{
    const std::string board = "/sys/bus/i2c/devices/3-004";
    const auto missing = [&](char c) {
        return R"({"type":"sysfs-missing","path":")" + board + c + R"(/temp1_input"})";
    };
    const struct {
        const char *what;
        std::string scenario;
        std::vector<std::string> lines;
    } cases[] = {
        {"a file without a number, two missing",
         R"({"sysfs":{")" + board + R"(c/temp1_input":"abc\n"},"faults":[)" + missing('d') + "," +
             missing('e') + "]}",
         {"    read Switch (External):  FAILED\n",
          "    the failed-sensor level: the library reported sensor 4 failed, which raises the "
          "fans to that level\n",
          "    warn: [x86_64_tarn_m71_q5] Thermal sensor 4 has failed.\n"}},
        {"all missing",
         R"({"faults":[)" + missing('c') + "," + missing('d') + "," + missing('e') + "]}",
         {"    read Switch (External):  absent\n",
          "    the failed-sensor level: the library reported that no sensor could be read, which "
          "raises the fans to that level\n"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vexa_test::TempDir dir;
        const std::string log = dir.file("tx.jsonl");
        const Result r = run(on_chassis("a", "manage --explain", dir.put("s.json", c.scenario),
                                        "--transactions " + log));
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> lines = c.lines;
        lines.push_back("    hottest: none of the sensors gave a reading\n");
        lines.push_back("    set fans 1-6 19000 RPM, fans 7-8 18000 RPM\n");
        lines.push_back(
            "    warn: [x86_64_tarn_m71_q5] No thermal sensor could be read: fans at the top "
            "level.\n");
        for (const std::string &line : lines)
            EXPECT_TRUE(has(r.out, line)) << line << "\n" << r.out;
        EXPECT_EQ(duty_writes(slurp(log), 6, 0x59), std::vector<std::string>{"64 00"});
        EXPECT_EQ(duty_writes(slurp(log), 6, 0x58), std::vector<std::string>{"64 00"});
    }
}

TEST(Manage, SummaryLinePerPass)
{
    const Result r = run_tool("a", "manage --count 3 --interval 0");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "pass 1: level 1 (hottest Switch (External) +36.0°C); fans 1-6 10000 RPM, "
                        "fans 7-8 10800 RPM; LEDs: Power green, Fan Tray 0 green, Fan Tray 1 "
                        "green, Fan Tray 2 green, System Fan green, Health green");
    EXPECT_EQ(lines[2].rfind("pass 3: level 1 ", 0), 0u) << lines[2];
    // Without --explain the library's level message goes to standard error.
    EXPECT_TRUE(has(r.err, "[x86_64_tarn_m71_q5] Moving to thermal level 1 (max=36000)\n"))
        << r.err;
}

TEST(Manage, AnInterruptEndsTheRunAfterThePass)
{
    vexa_test::TempDir dir;
    const std::string out = dir.file("out");
    // Runs until interrupted (after its second pass here); the launcher
    // passes SIGTERM on.
    const Result r = run("(" + on_chassis("a", "manage --count 0 --interval 0.2") + " >" + out +
                         " & pid=$!; for i in $(seq 400); do [ $(wc -l <" + out +
                         ") -ge 2 ] && break; sleep 0.05; done; kill -TERM $pid; wait $pid)");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = lines_of(slurp(out));
    EXPECT_GE(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("pass " + std::to_string(i + 1) + ": level 1", 0), 0u) << lines[i];
}

} // namespace manage_cases
