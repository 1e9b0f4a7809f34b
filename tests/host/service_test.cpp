// manage --count 0 as the switch's platform-management service, run as
// systemd runs it (NOTIFY_SOCKET and WATCHDOG_USEC in its environment) on
// the virtual chassis of model A: READY=1 once the first pass is done,
// WATCHDOG=1 after every pass, STOPPING=1 and a clean end on SIGTERM, the
// metrics file replaced whole after every pass, and the fans as the service
// leaves them: at full speed (chassis fans 19000 RPM, the supplies' fans
// 18000 RPM, a duty of 100 %, 0x64), or with --leave-fans as the last pass
// set them (36 degrees: level 1, 10000 RPM and a duty of 60 %, 0x3c).
#include "service_run.hpp"
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace service_cases
{

using namespace tool_test;
using service_test::has;

// A metrics file as the service writes it: from the platform's family to
// the last fan the pass set.
bool whole_metrics(const std::string &text)
{
    return text.starts_with("# HELP vexa_platform_info ") &&
           text.ends_with("\nvexa_management_fan_speed_set_rpm{fan=\"8\"} 10800\n");
}

// The speeds the chassis's fans were left at: the target of each chassis
// fan's controller and each supply fan's speed, as `show fan` reads them
// after the service has ended.
std::vector<std::string> fan_speeds(const std::string &json)
{
    std::vector<std::string> speeds;
    const std::regex target("\"target_rpm\": ([0-9]+)"), psu("\"psu_fan\": true,\\s+\"rpm\": "
                                                             "([0-9]+)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), target);
         it != std::sregex_iterator(); ++it)
        speeds.push_back((*it)[1]);
    for (auto it = std::sregex_iterator(json.begin(), json.end(), psu);
         it != std::sregex_iterator(); ++it)
        speeds.push_back((*it)[1]);
    return speeds;
}

TEST(Service, NotifiesSystemdRewritesItsMetricsAndStopsOnSigterm)
{
    const std::vector<std::string> full{"19000", "19000", "19000", "19000",
                                        "19000", "19000", "18000", "18000"};
    const std::vector<std::string> level_1{"10000", "10000", "10000", "10000",
                                           "10000", "10000", "10800", "10800"};
    const struct {
        const char *name;
        std::string options;
        std::optional<long> watchdog_usec;
        std::vector<std::string> speeds;    // the targets of fans 1-6, the speeds of fans 7-8
        std::vector<std::string> stop_duty; // written to each supply on stopping
        std::string stop_message;
    } cases[] = {
        {"full speed on SIGTERM",
         "",
         5000000,
         full,
         {"64 00"},
         "vexa-platform: info: every fan to full speed: fans 1-6 19000 RPM, fans 7-8 18000 RPM\n"},
        {"left as they are",
         "--leave-fans",
         std::nullopt,
         level_1,
         {},
         "vexa-platform: info: stopping on SIGTERM: the fans left as the last pass set them\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        vexa_test::TempDir dir;
        const std::string metrics = dir.file("vexa-platform.prom"), log = dir.file("tx.jsonl");
        const std::string command =
            chassis_sim + " --model a --transactions " + log + " -- sh -c " +
            quote(program + " --model a manage --count 0 --interval 0.2 --metrics-file " + metrics +
                  " " + c.options + " >" + dir.file("out") + " 2>" + dir.file("err") + "; s=$?; " +
                  program + " --model a --json show fan >" + dir.file("fans.json") + "; exit $s");
        // A hangup after the second pass, SIGTERM after the fourth.
        const service_test::ServiceRun run =
            service_test::run_service(command, dir.file("notify"), c.watchdog_usec, metrics,
                                      whole_metrics, [](int pass, pid_t pid) {
                                          if (pass == 2 || pass == 4)
                                              kill(pid, pass == 2 ? SIGHUP : SIGTERM);
                                      });
        EXPECT_EQ(run.status, 0) << slurp(dir.file("err"));
        ASSERT_GE(run.messages.size(), 6u);
        // READY=1 comes once, after the first pass; then each pass's keep-alive
        // (with a watchdog) and status; STOPPING=1 on SIGTERM. (A pass may
        // have begun before SIGTERM came.)
        EXPECT_EQ(run.messages[0].text,
                  "READY=1\nSTATUS=pass 1: level 1 (hottest Switch (External) +36.0°C)");
        const size_t passes = run.messages.size() - 2;
        EXPECT_LE(passes, 5u);
        const std::string keep_alive = c.watchdog_usec ? "WATCHDOG=1\n" : "";
        for (size_t pass = 1; pass <= passes; ++pass)
            EXPECT_EQ(run.messages[pass].text, keep_alive + "STATUS=pass " + std::to_string(pass) +
                                                   ": level 1 (hottest Switch (External) +36.0°C)");
        EXPECT_EQ(run.messages.back().text, "STOPPING=1\nSTATUS=stopping on SIGTERM");
        // The main process says it all; the launcher in front of it says nothing.
        for (const auto &m : run.messages)
            EXPECT_EQ(m.pid, run.main_pid) << m.text;

        // A new file after every pass (made beside the one it replaces, so
        // of another inode than that), each read of it whole; no temporary
        // file left beside it.
        ASSERT_EQ(run.inodes.size(), passes);
        for (size_t i = 1; i < passes; ++i)
            EXPECT_NE(run.inodes[i], run.inodes[i - 1]) << "pass " << i + 1;
        EXPECT_GT(run.reads, 10);
        EXPECT_EQ(run.partial_reads, 0) << "of " << run.reads;
        EXPECT_TRUE(
            has(slurp(metrics), "\nvexa_management_passes_total " + std::to_string(passes) + "\n"))
            << slurp(metrics);
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"err", "fans.json", "out", "tx.jsonl",
                                                   "vexa-platform.prom"}));

        const std::string err = slurp(dir.file("err"));
        EXPECT_TRUE(has(err, "vexa-platform: info: SIGHUP: nothing to re-read")) << err;
        EXPECT_TRUE(err.ends_with(c.stop_message)) << err;
        EXPECT_EQ(lines_of(slurp(dir.file("out"))).size(), passes);
        // What reached the chassis: a duty of 60 % in each pass, and 100 %
        // on stopping unless the fans are left.
        std::vector<std::string> duties(passes, "3c 00");
        duties.insert(duties.end(), c.stop_duty.begin(), c.stop_duty.end());
        EXPECT_EQ(duty_writes(slurp(log), 6, 0x59), duties);
        EXPECT_EQ(duty_writes(slurp(log), 6, 0x58), duties);
        EXPECT_EQ(fan_speeds(slurp(dir.file("fans.json"))), c.speeds);
    }
}

// A read that fails in every pass, and a metrics file that cannot be
// written, are said once when they begin and once when they end; the
// service goes on. The core-temperature files are missing at first (the CPU
// Core sensor reads ST_MISSING), and so is the metrics file's directory;
// after the third pass both are made.
TEST(Service, SaysAProblemWhenItBeginsAndWhenItEnds)
{
    vexa_test::TempDir dir;
    const std::string out = dir.file("out"), err = dir.file("err");
    const auto after_passes = [&](int passes) {
        return "for i in $(seq 400); do [ $(grep -c '^pass' " + out + ") -ge " +
               std::to_string(passes) + " ] && break; sleep 0.02; done; ";
    };
    const std::string script =
        program + " --model a manage --count 0 --interval 0.05 --leave-fans --metrics-file " +
        dir.file("made/vexa-platform.prom") + " >" + out + " 2>" + err + " & pid=$!; " +
        after_passes(3) + "mkdir " + dir.file("made") +
        "; echo 41000 >/sys/devices/platform/coretemp.0/temp2_input" +
        "; echo 43000 >/sys/devices/platform/coretemp.0/temp3_input; " + after_passes(8) +
        "kill -TERM $pid; wait $pid";
    const Result r = run(chassis_sim + " --model a --scenario " + checkers +
                         "/scenarios/model-a-missing-coretemp.json -- sh -c " + quote(script));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_GE(lines_of(slurp(out)).size(), 8u);
    std::vector<std::string> said;
    for (const std::string &line : lines_of(slurp(err)))
        if (!has(line, "[x86_64_tarn_m71_q5] Moving to thermal level"))
            said.push_back(line);
    const std::string file = dir.file("made/vexa-platform.prom");
    EXPECT_EQ(said,
              (std::vector<std::string>{
                  "vexa-platform: warning: thermal sensor 0x02000001 (CPU Core): ST_MISSING: not "
                  "there",
                  "vexa-platform: warning: metrics not written: " + dir.file("made") +
                      ": No such file or directory",
                  "vexa-platform: info: " + file + ": written again",
                  "vexa-platform: info: thermal sensor 0x02000001 (CPU Core): read again",
                  "vexa-platform: info: stopping on SIGTERM: the fans left as the last pass set "
                  "them"}));
    // The larger of the two core temperatures, now that they are there.
    EXPECT_TRUE(has(slurp(file), "\nvexa_thermal_temperature_celsius{sensor=\"1\"} 43\n"))
        << slurp(file);
}

TEST(Service, RefusesWhatCannotBeItsMetricsFile)
{
    vexa_test::TempDir dir;
    const struct {
        std::string args, message;
    } cases[] = {
        {"manage --metrics-file " + dir.path(), "--metrics-file '" + dir.path() + "': not a "},
        {"manage --metrics-file " + dir.path() + "/", "--metrics-file '" + dir.path() + "/'"},
        {"--metrics manage --count 0", "--metrics writes the last pass's metrics when the run "
                                       "ends, which --count 0 does not: --metrics-file PATH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = run_tool("a", c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_EQ(r.err.rfind("vexa-platform: " + c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

} // namespace service_cases
