// The messages of the tool and of the library, each with its severity: on
// the console as words, to the journal and to syslog as priorities. The
// journal's socket and syslog's /dev/log are fixed paths, so the program
// runs in a private mount namespace (root) where a tmpfs lies over
// /run/systemd (or over /dev, with the device nodes linked back), and a
// datagram socket of the test's takes what the program sends there, as
// journald and a syslog daemon take it (log_socket.py).
//
// The messages: on model A without its core-temperature files, `show` says
// the CPU Core sensor's failed read as an error (priority 3); a management
// pass says it as a warning (4) and passes on the library's message of the
// level it moves to (info, 6). On model B with the sensor chip silent, the
// support library logs each failed read as an error (3).
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <regex>

namespace log_cases
{

using namespace tool_test;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

const std::string no_coretemp = checkers + "/scenarios/model-a-missing-coretemp.json";
const std::string b_faults = checkers + "/scenarios/model-b-faults.json";

// What reached the socket: each datagram's text.
std::vector<std::string> datagrams(const std::string &file)
{
    std::vector<std::string> out;
    for (const std::string &line : lines_of(slurp(file)))
        out.push_back(nlohmann::json::parse(line).get<std::string>());
    return out;
}

// The fields of a journal message in the native protocol: KEY=value lines.
using Fields = std::map<std::string, std::string>;
Fields fields_of(const std::string &datagram)
{
    Fields f;
    for (const std::string &line : lines_of(datagram))
        if (const size_t eq = line.find('='); eq != std::string::npos)
            f[line.substr(0, eq)] = line.substr(eq + 1);
    return f;
}

// `script` run by sh in a private mount namespace where `socket` is a
// datagram socket whose datagrams land in `out`; `over` is what a tmpfs is
// laid over first ("/run/systemd", or "/dev" with its entries linked back
// from `devices`, a directory the real /dev is bound to).
Result in_namespace(const std::string &over, const std::string &socket, const std::string &out,
                    const std::string &script, const std::string &devices = "")
{
    std::string setup;
    if (over == "/dev")
        setup = "mount --rbind /dev " + devices + " && mount -t tmpfs none /dev && for f in $(ls " +
                devices + "); do ln -s " + devices + "/$f /dev/$f; done && ";
    else
        setup = "{ [ -d /run/systemd ] || mount -t tmpfs none /run; } && mkdir -p /run/systemd && "
                "mount -t tmpfs none /run/systemd && mkdir /run/systemd/journal && ";
    return run("unshare --mount --propagation private sh -c " +
               quote(setup + "exec " + python + " " + checkers + "/log_socket.py " + socket + " " +
                     out + " sh -c " + quote(script)));
}

class Log : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "the journal's and syslog's sockets are fixed paths: laying a "
                            "tmpfs over them in a mount namespace of the test's needs root";
    }
    vexa_test::TempDir dir;
};

const std::string journal_socket = "/run/systemd/journal/socket";

TEST_F(Log, TheJournalTakesEachMessageWithItsPriority)
{
    const std::string out = dir.file("journal.jsonl"), err = dir.file("err");
    const std::string script =
        on_chassis("a", "--log-target journal show thermal", no_coretemp) + " >/dev/null 2>" + err +
        "; " +
        on_chassis("b",
                   "--log-target journal manage --count 1 --metrics-file " + dir.file("m.prom"),
                   b_faults) +
        " >/dev/null 2>>" + err;
    // (Status 0: every read of model B's library succeeded, the sensor chip's
    // sensors read as failed.)
    const Result r = in_namespace("/run/systemd", journal_socket, out, script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(slurp(err), "") << "nothing on the console";
    std::vector<Fields> messages;
    for (const std::string &d : datagrams(out))
        messages.push_back(fields_of(d));
    const auto find = [&](const std::string &message) -> Fields {
        for (const Fields &f : messages)
            if (f.count("MESSAGE") && f.at("MESSAGE").rfind(message, 0) == 0)
                return f;
        return {};
    };
    Fields tool = find("thermal sensor 0x02000001 (CPU Core): ST_MISSING: not there");
    EXPECT_EQ(tool["PRIORITY"], "3");
    EXPECT_EQ(tool["SYSLOG_IDENTIFIER"], "vexa-platform");
    EXPECT_EQ(tool.count("VEXA_MODULE"), 0u);
    // 61 degrees at the NIC: level 3.
    Fields level = find("[x86_64_tarn_m73_q6] Moving to thermal level 3 (max=61000)");
    EXPECT_EQ(level["PRIORITY"], "6");
    EXPECT_EQ(level["SYSLOG_IDENTIFIER"], "vexa-platform");
    EXPECT_EQ(level["VEXA_MODULE"], "x86_64_tarn_m73_q6");
    EXPECT_EQ(level["VEXA_LOG_FLAG"], "info");
    Fields chip = find("[vexalib] i2c-10: reading address 0x4d");
    EXPECT_EQ(chip["PRIORITY"], "3");
    EXPECT_EQ(chip["VEXA_MODULE"], "vexalib");
    EXPECT_EQ(chip["VEXA_LOG_FLAG"], "error");
    // Without the time stamp the library's lines carry: the journal has its own.
    for (const Fields &f : messages)
        EXPECT_TRUE(f.count("VEXA_MODULE") == 0 || f.at("MESSAGE").starts_with("["))
            << f.at("MESSAGE");
}

// Without --log-target, the journal is where standard error goes when
// JOURNAL_STREAM names it (device:inode, as systemd sets it for a
// service); a stream the journal does not take is read for "<N>" prefixes.
TEST_F(Log, TheJournalStreamIsFoundAndItsPrefixesServeWithoutItsSocket)
{
    const std::string err = dir.file("err");
    const auto script = [&](const std::string &stream) {
        return "exec 2>" + err + "; JOURNAL_STREAM=" + stream + " " +
               on_chassis("a", "manage --count 1 --metrics-file " + dir.file("m.prom"),
                          no_coretemp) +
               " >/dev/null";
    };
    const std::string stderr_stream = "$(stat -L -c %d:%i /proc/self/fd/2)";

    // (Status 1: the CPU Core sensor's read failed.)
    const Result journal = in_namespace("/run/systemd", journal_socket, dir.file("journal.jsonl"),
                                        script(stderr_stream));
    EXPECT_EQ(journal.status, 1) << journal.err;
    EXPECT_EQ(slurp(err), "");
    const std::vector<std::string> sent = datagrams(dir.file("journal.jsonl"));
    ASSERT_EQ(sent.size(), 2u) << slurp(dir.file("journal.jsonl"));
    EXPECT_TRUE(has(sent[0], "MESSAGE=thermal sensor 0x02000001 (CPU Core): ST_MISSING: not "
                             "there\nPRIORITY=4\n"))
        << sent[0];
    EXPECT_TRUE(has(sent[1], "MESSAGE=[x86_64_tarn_m71_q5] Moving to thermal level 1 "
                             "(max=36000)\nPRIORITY=6\n"))
        << sent[1];

    // The socket is not there: the same messages on the stream, each with
    // its priority in front.
    const Result prefixed = in_namespace("/run/systemd", "/run/systemd/other",
                                         dir.file("none.jsonl"), script(stderr_stream));
    EXPECT_EQ(prefixed.status, 1) << prefixed.err;
    const std::vector<std::string> lines = lines_of(slurp(err));
    ASSERT_EQ(lines.size(), 2u) << slurp(err);
    EXPECT_EQ(lines[0], "<4>vexa-platform: warning: thermal sensor 0x02000001 (CPU Core): "
                        "ST_MISSING: not there");
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("<6>[0-9]{2}-[0-9]{2} [0-9:.]+ info: "
                                                      "\\[x86_64_tarn_m71_q5\\] Moving to thermal "
                                                      "level 1 \\(max=36000\\)")))
        << lines[1];

    // JOURNAL_STREAM naming another file: the console.
    const Result console =
        in_namespace("/run/systemd", journal_socket, dir.file("console.jsonl"), script("1:1"));
    EXPECT_EQ(console.status, 1) << console.err;
    EXPECT_EQ(slurp(dir.file("console.jsonl")), "");
    EXPECT_TRUE(has(slurp(err), "vexa-platform: warning: thermal sensor 0x02000001 (CPU Core): "
                                "ST_MISSING: not there\n"))
        << slurp(err);
}

TEST_F(Log, SyslogTakesEachMessageWithItsPriority)
{
    const std::string out = dir.file("syslog.jsonl"), devices = dir.file("dev");
    ASSERT_EQ(mkdir(devices.c_str(), 0755), 0);
    const std::string script =
        on_chassis("a", "--log-target syslog manage --count 1 --metrics-file " + dir.file("m.prom"),
                   no_coretemp) +
        " >/dev/null 2>" + dir.file("err");
    const Result r = in_namespace("/dev", "/dev/log", out, script, devices);
    ASSERT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(slurp(dir.file("err")), "");
    const std::vector<std::string> sent = datagrams(out);
    ASSERT_EQ(sent.size(), 2u) << slurp(out);
    // The daemon facility (3 << 3) with the priority: warning 28, info 30.
    const std::regex head(
        "<([0-9]+)>[A-Z][a-z]{2} [ 0-9]{2} [0-9:]{8} vexa-platform\\[[0-9]+\\]: (.*)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(sent[0], m, head)) << sent[0];
    EXPECT_EQ(m[1], "28");
    EXPECT_EQ(m[2], "thermal sensor 0x02000001 (CPU Core): ST_MISSING: not there");
    ASSERT_TRUE(std::regex_match(sent[1], m, head)) << sent[1];
    EXPECT_EQ(m[1], "30");
    EXPECT_EQ(m[2], "[x86_64_tarn_m71_q5] Moving to thermal level 1 (max=36000)");
}

// On the console every line says its severity: the tool's after its name,
// the library's before its module tag.
TEST(LogConsole, EveryLineSaysItsSeverity)
{
    const Result r = run_tool("b", "manage --count 1 --metrics-file /nonexistent/m.prom", b_faults);
    EXPECT_EQ(r.status, 1);
    const std::regex line("vexa-platform: (error|warning|info): .*|[0-9]{2}-[0-9]{2} [0-9:.]+ "
                          "(error|warning|info): \\[(vexalib|x86_64_tarn_m73_q6)\\] .*");
    const std::vector<std::string> lines = lines_of(r.err);
    ASSERT_GE(lines.size(), 3u) << r.err;
    for (const std::string &l : lines)
        EXPECT_TRUE(std::regex_match(l, line)) << l;
    EXPECT_TRUE(has(r.err, " error: [vexalib] i2c-10: reading address 0x4d")) << r.err;
    EXPECT_TRUE(has(r.err, " info: [x86_64_tarn_m73_q6] Moving to thermal level 3 (max=61000)\n"))
        << r.err;
    EXPECT_TRUE(has(r.err, "vexa-platform: warning: metrics not written: /nonexistent: No such "
                           "file or directory\n"))
        << r.err;
}

} // namespace log_cases
