// dump FILE on a chassis, then chassis-sim --from-dump FILE, then show: the
// replayed chassis gives the same document as the original, on both models,
// healthy and with faults, because it is built from the recorded raw state
// (register files, EEPROM bytes, sensor and PMBus words, sysfs values,
// module memories), not from the model's defaults.
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace dump_cases
{

using namespace tool_test;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

struct Original {
    const char *name;
    const char *model;
    std::string scenario;
};

void PrintTo(const Original &o, std::ostream *os)
{
    *os << o.name;
}

class DumpReplay : public ::testing::TestWithParam<Original>
{
};

TEST_P(DumpReplay, ShowOfTheReplayIsTheShowOfTheOriginal)
{
    const Original &o = GetParam();
    vexa_test::TempDir dir;
    const std::string dump = dir.file("state.json");
    const Result original = run_tool(o.model, "--json show", o.scenario);
    ASSERT_TRUE(original.status == 0 || original.status == 1) << original.err;
    const Result written = run_tool(o.model, "dump " + dump, o.scenario);
    ASSERT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, std::string("dump of ") +
                               (std::string(o.model) == "a" ? "x86-64-tarn-m71-q5-r0"
                                                            : "x86-64-tarn-m73-q6-r0") +
                               " written to " + dump + "\n");
    const Result replayed = run(chassis_sim + " --from-dump " + dump + " -- " + program +
                                " --model " + o.model + " --json show");
    EXPECT_EQ(replayed.status, original.status) << replayed.err;
    EXPECT_EQ(replayed.out, original.out);
    // And the library's management decisions replay too.
    const Result manage = run_tool(o.model, "--json manage", o.scenario);
    const Result manage_replayed = run(chassis_sim + " --from-dump " + dump + " -- " + program +
                                       " --model " + o.model + " --json manage");
    EXPECT_EQ(manage_replayed.out, manage.out);
}

INSTANTIATE_TEST_SUITE_P(
    Chassis, DumpReplay,
    ::testing::Values(Original{"AHealthy", "a", ""},
                      Original{"ADegraded", "a", scenarios + "/model-a-degraded.json"},
                      Original{"AMissingCoretemp", "a",
                               checkers + "/scenarios/model-a-missing-coretemp.json"},
                      Original{"BHealthy", "b", ""},
                      Original{"BFaults", "b", checkers + "/scenarios/model-b-faults.json"}),
    [](const auto &p) { return std::string(p.param.name); });

// The dump holds the raw state as the hardware presented it.
TEST(Dump, RecordsTheRawState)
{
    const Result r = run_tool("a", "dump -", scenarios + "/model-a-degraded.json");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string &d = r.out;
    // The master CPLD's revision register and the supply status with
    // supply 2's power-not-good bit (0x04).
    EXPECT_TRUE(has(d, "\"0x01\": \"0x21\"")) << d.substr(0, 3000);
    EXPECT_TRUE(has(d, "\"0x03\": \"0x04\""));
    // The system EEPROM's TlvInfo header, a fan speed, a missing sensor file,
    // the removed tray's FRU file, a PMBus fan word (7200 RPM: 1800 x 2^2).
    EXPECT_TRUE(has(d, "\"bytes\": \"54 6c 76 49 6e 66 6f 00 01"));
    EXPECT_TRUE(
        has(d, "\"/sys/bus/i2c/devices/3-0029/fan1_input\": {\n        \"text\": \"900\\n\""))
        << d;
    EXPECT_TRUE(
        has(d, "\"/sys/bus/i2c/devices/3-004e/temp1_input\": {\n        \"missing\": true"));
    EXPECT_TRUE(has(d, "\"/sys/bus/i2c/devices/3-0052/eeprom\": {\n        \"missing\": true"));
    EXPECT_TRUE(has(d, "\"fan_speed_word\": \"0x1708\""));
    EXPECT_TRUE(has(d, "\"port\": 5\n"));
}

TEST(Dump, RefusesWhatCannotBeWritten)
{
    vexa_test::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string file, message;
    } cases[] = {
        {dir.path(), dir.path() + ": is a directory"},
        {fifo, fifo + ": is not a regular file"},
        {"/nonexistent/dir/state.json", "/nonexistent/dir/state.json: No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const Result r = run("timeout 20 " + on_chassis("a", "dump " + c.file));
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "vexa-platform: error: " + c.message + "\n");
    }
}

// chassis-sim refuses a dump it cannot replay, with status 2 and the key
// that is wrong, before the command runs.
TEST(Dump, ChassisSimRefusesBadDumps)
{
    vexa_test::TempDir dir;
    const Result good = run_tool("b", "dump " + dir.file("b.json"));
    ASSERT_EQ(good.status, 0) << good.err;
    std::string text = slurp(dir.file("b.json"));
    const auto changed = [&](const std::string &from, const std::string &to) {
        std::string t = text;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            t.replace(at, from.size(), to);
        return t;
    };
    const struct {
        std::string name, content, message;
    } cases[] = {
        {"not-json.json", "{\"platform\": ", "dump is not valid JSON"},
        {"array.json", "[1, 2]", "chassis-sim: dump: a dump is a JSON object"},
        {"no-platform.json", changed("\"platform\": {", "\"platforms\": {"),
         "chassis-sim: dump: missing \"platform\""},
        {"other.json", changed("x86-64-tarn-m73-q6-r0", "x86-64-acme-z9-r0"),
         "platform.name: no virtual chassis of platform \"x86-64-acme-z9-r0\""},
        {"register.json", changed("\"0x01\": \"0x21\"", "\"0x01\": \"0x121\""),
         "raw.i2c[1].registers.0x01: 289 is out of range 0..255"},
        {"bus.json", changed("\"bus\": 10", "\"bus\": 4000"),
         "raw.i2c[0].bus: 4000 is out of range"},
        {"device.json", changed("\"device\": \"cpld\"", "\"device\": \"toaster\""),
         "raw.i2c[0].device: unknown device \"toaster\""},
        {"path.json", changed("\"/sys/bus/i2c/devices/11-0029/fan1_alarm\"", "\"/etc/passwd\""),
         "raw.files./etc/passwd: only files under /sys/ and /var/run/broadcom/temp0"},
        {"port.json", changed("\"port\": 31", "\"port\": 32"),
         "raw.modules[5].port: 32 is out of range 0..31"},
        // A key given twice would replace the recorded value: refused, named
        // with the path of its object.
        {"twice.json", changed("\"0x01\": \"0x21\"", "\"0x01\": \"0x21\", \"0x01\": \"0x22\""),
         "raw.i2c[1].registers: the key \"0x01\" is given twice"},
        {"twice-top.json", changed("\"platform\": {", "\"platform\": 1, \"platform\": {"),
         "dump: the key \"platform\" is given twice"},
        // The dump's version (2, as vexa-platform writes it, or the older
        // 1) is replayed; another, or none, is refused.
        {"no-version.json", changed("\"schema_version\": 2", "\"schema_versions\": 2"),
         "dump: missing \"schema_version\" (this chassis replays versions 1 to 2)"},
        {"version-3.json", changed("\"schema_version\": 2", "\"schema_version\": 3"),
         "schema_version: 3 is not a version this chassis replays (versions 1 to 2)"},
        {"version-0.json", changed("\"schema_version\": 2", "\"schema_version\": 0"),
         "schema_version: 0 is not a version this chassis replays (versions 1 to 2)"},
        {"version-text.json", changed("\"schema_version\": 2", "\"schema_version\": \"2\""),
         "schema_version: \"2\" is not a version this chassis replays (versions 1 to 2)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Result r =
            run(chassis_sim + " --from-dump " + dir.put(c.name, c.content) + " -- echo ran");
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(has(r.err, c.message)) << r.err;
        EXPECT_EQ(r.out, "");
    }
    for (const std::string &file : {dir.path(), std::string("/nonexistent.json")}) {
        const Result r = run(chassis_sim + " --from-dump " + file + " -- echo ran");
        EXPECT_EQ(r.status, 2) << file;
        EXPECT_TRUE(has(r.err, "cannot read dump file")) << r.err;
    }
    // A dump that an older vexa-platform wrote (version 1: the same platform
    // and raw members) replays as it is.
    const Result older =
        run(chassis_sim + " --from-dump " +
            dir.put("v1.json", changed("\"schema_version\": 2", "\"schema_version\": 1")) + " -- " +
            program + " show psu");
    EXPECT_EQ(older.status, 0) << older.err;
    EXPECT_TRUE(has(older.out, "PSU-1:  ok")) << older.out;
    const Result model =
        run(chassis_sim + " --model a --from-dump " + dir.file("b.json") + " -- true");
    EXPECT_EQ(model.status, 2);
    EXPECT_TRUE(has(model.err, "--model a but " + dir.file("b.json") + " is a dump of model b"))
        << model.err;
}

} // namespace dump_cases
