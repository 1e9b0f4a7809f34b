// chassis-sim with programs nobody here wrote: the i2c-tools programs read
// and write the simulated CPLDs and EEPROMs as on real hardware; scenarios,
// the transactions file and the exit status. Every case runs on both of the
// launcher's transports.
#include "build_paths.hpp"
#include "sim/chassis.hpp"

#include <gtest/gtest.h>

#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace build = sim_test::build;

struct Outcome {
    int status;
    std::string out;
};

std::string quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Why, as root, the launcher cannot have a file system of its own for its
// test beds here (empty when it can): it mounts one in a mount namespace of
// its own, which takes a namespace whose / it can make private (not so in a
// chroot whose / is no mount point, or where namespaces cannot be made).
std::string own_mounts_unavailable()
{
    int report[2];
    if (::pipe(report) != 0)
        return std::string("no pipe: ") + std::strerror(errno);
    const pid_t child = ::fork();
    if (child == 0) {
        int failed[2] = {0, 0}; // step, errno
        if (::unshare(CLONE_NEWNS) != 0)
            failed[0] = 1;
        else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            failed[0] = 2;
        failed[1] = errno;
        const bool sent = ::write(report[1], failed, sizeof failed) == sizeof failed;
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    int failed[2] = {-1, 0};
    const bool got = child > 0 && ::read(report[0], failed, sizeof failed) == sizeof failed;
    ::close(report[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    if (!got)
        return "the probe of mount namespaces did not report";
    if (failed[0] == 1)
        return std::string("no mount namespace can be made here (unshare: ") +
               std::strerror(failed[1]) + ")";
    if (failed[0] == 2)
        return std::string("/ is no mount point that can be made private (") +
               std::strerror(failed[1]) + ")";
    return {};
}

// chassis-sim --model M [extra...] -- sh -c SCRIPT, with the i2c-tools on PATH.
Outcome sim(const std::string &model, const std::string &script, const std::string &extra,
            const std::string &transport)
{
    std::string cmd = std::string(build::chassis_sim) + " --transport " + transport + " --model " +
                      model + " " + extra + " -- /bin/sh -c " +
                      quote("PATH=" I2C_TOOLS_DIR ":$PATH; " + script) + " 2>&1";
    FILE *p = ::popen(cmd.c_str(), "r");
    Outcome r{-1, {}};
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

class TempFile
{
  public:
    explicit TempFile(const std::string &text = "")
    {
        char name[] = "/tmp/sim-launcher-XXXXXX";
        int fd = ::mkstemp(name);
        path_ = name;
        if (fd >= 0) {
            if (!text.empty() && ::write(fd, text.data(), text.size()) < 0)
                path_.clear();
            ::close(fd);
        }
    }
    ~TempFile() { ::unlink(path_.c_str()); }
    const std::string &path() const { return path_; }
    std::vector<std::string> lines() const
    {
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }

  private:
    std::string path_;
};

// A line of the transactions file without its last member, "pid": the
// program that made the transaction on the relay, null on umockdev's
// transport (which does not tell); `pid` gets its value.
std::string without_pid(const std::string &line, const std::string &transport, std::string &pid)
{
    const std::string key = ",\"pid\":";
    const size_t at = line.rfind(key);
    if (at == std::string::npos || line.back() != '}')
        return line;
    pid = line.substr(at + key.size(), line.size() - 1 - at - key.size());
    if (transport == "relay")
        EXPECT_TRUE(!pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos)
            << line;
    else
        EXPECT_EQ(pid, "null") << line;
    return line.substr(0, at) + "}";
}

class Launcher : public ::testing::TestWithParam<std::string>
{
  protected:
    Outcome sim(const std::string &model, const std::string &script, const std::string &extra = "")
    {
        return ::sim(model, script, extra, GetParam());
    }
    std::string without_pid(const std::string &line, std::string &pid) const
    {
        return ::without_pid(line, GetParam(), pid);
    }
};

std::string transport_name(const ::testing::TestParamInfo<std::string> &p)
{
    return p.param == "relay" ? "Relay" : "Umockdev";
}

TEST_P(Launcher, ExitStatusIsTheChilds)
{
    EXPECT_EQ(sim("bare", "exit 7").status, 7);
    EXPECT_EQ(sim("bare", "kill -TERM $$").status, 128 + 15);
    EXPECT_EQ(sim("c", "true").status, 2);
    EXPECT_EQ(::sim("a", "true", "", "carrier-pigeon").status, 2);
    Outcome r = sim("a", "true", "--scenario /nonexistent/scenario.json");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("scenario"), std::string::npos);
}

TEST_P(Launcher, I2cdetectSeesTheCpldBusOfEachModel)
{
    Outcome a = sim("a", "i2cdetect -y 2 | grep '^30:'; i2cdetect -y 3 | grep '^20:'");
    ASSERT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(a.out, "30: -- 31 32 33 -- -- -- -- -- -- -- -- -- -- -- -- \n"
                     "20: -- -- -- -- -- -- -- -- -- UU UU -- -- -- -- -- \n");
    Outcome b = sim("b", "i2cdetect -y 10 | grep -E '^(30|40|50):'");
    ASSERT_EQ(b.status, 0) << b.out;
    EXPECT_EQ(b.out, "30: -- 31 32 33 -- -- -- -- -- -- -- -- -- -- -- -- \n"
                     "40: -- -- -- -- -- -- -- -- -- -- -- -- -- 4d -- -- \n"
                     "50: -- -- -- 53 -- -- -- -- -- -- -- -- -- -- -- -- \n");
}

TEST_P(Launcher, I2cgetAndI2csetOnTheCplds)
{
    TempFile log;
    Outcome r = sim("a",
                    "i2cget -y 2 0x32 0x01; i2cset -y 2 0x32 0x07 0x73; i2cget -y 2 0x32 0x07; "
                    "i2cset -y 2 0x32 0x03 0xff; i2cget -y 2 0x32 0x03; i2cget -y 2 0x40 0x00",
                    "--transactions " + log.path());
    EXPECT_EQ(r.out, "0x21\n0x73\n0x00\nError: Read failed\n");
    auto lines = log.lines();
    ASSERT_GE(lines.size(), 4u);
    std::string first, second, last;
    EXPECT_EQ(without_pid(lines[0], first),
              "{\"seq\":1,\"bus\":2,\"address\":\"0x32\",\"kind\":\"byte-data-read\","
              "\"register\":\"0x01\",\"data\":\"21\",\"length\":1,\"result\":0}");
    EXPECT_EQ(without_pid(lines[1], second),
              "{\"seq\":2,\"bus\":2,\"address\":\"0x32\",\"kind\":\"byte-data-write\","
              "\"register\":\"0x07\",\"data\":\"73\",\"length\":1,\"result\":0}");
    EXPECT_EQ(without_pid(lines.back(), last),
              "{\"seq\":6,\"bus\":2,\"address\":\"0x40\",\"kind\":\"byte-data-read\","
              "\"register\":\"0x00\",\"data\":\"\",\"length\":0,\"result\":-6}");
    // Each line names its own program: i2cget, then i2cset.
    if (GetParam() == "relay") {
        EXPECT_NE(first, second);
    }
}

// A transactions file that cannot take every line is said to be
// incomplete; the exit status stays the command's.
TEST_P(Launcher, TransactionsFileThatFillsUpIsSaidToBeIncomplete)
{
    Outcome r = sim("a", "i2cget -y 2 0x32 0x01", "--transactions /dev/full");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0x21\nchassis-sim: the transactions file '/dev/full' is incomplete: No "
                     "space left on device\n");
}

TEST_P(Launcher, I2cdumpOfTheSystemEepromAndAModule)
{
    Outcome r = sim("b", "i2cdump -y 10 0x53 b | sed -n 2p; i2cset -y 10 0x33 0x00 0xfe; "
                         "i2cdump -y -r 0x80-0x8f 12 0x50 i | sed -n 2p");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.substr(0, 52), "00: 54 6c 76 49 6e 66 6f 00 01 00 a7 21 0b 54 41 52 ");
    EXPECT_NE(r.out.find("80: 11 cc 07 80"), std::string::npos) << r.out;
}

TEST_P(Launcher, I2csetAndI2cgetOnEepromsOfBothWidths)
{
    TempFile scenario(R"({"devices":[
        {"bus":2,"address":"0x50","type":"eeprom","size":256,"address_bytes":1},
        {"bus":2,"address":"0x51","type":"eeprom","size":65536,"address_bytes":2}]})");
    // One-byte word address: register = word address. Two-byte: an I2C block
    // write of [high, low, data], then the address alone and a receive byte.
    Outcome r =
        sim("bare",
            "i2cset -y 2 0x50 0x10 0xab; i2cget -y 2 0x50 0x10; "
            "i2cdump -y -r 0x10-0x1f 2 0x50 b | tail -1; "
            "i2cset -y 2 0x51 0x00 0x10 0x5a i; i2cset -y 2 0x51 0x00 0x10; i2cget -y 2 0x51",
            "--scenario " + scenario.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "0xab\n"
                     "10: ab ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff    ?...............\n"
                     "0x5a\n");
}

TEST_P(Launcher, I2ctransferCombinesMessages)
{
    TempFile log;
    Outcome r = sim("a", "i2ctransfer -y 2 w1@0x32 0x01 r1; i2ctransfer -y 2 w1@0x53 0x00 r4@0x53",
                    "--transactions " + log.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "0x21\n0x54 0x6c 0x76 0x49\n"); // "TlvI"
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    std::string pid;
    EXPECT_EQ(without_pid(lines[1], pid),
              "{\"seq\":2,\"bus\":2,\"address\":\"0x32\",\"kind\":\"read\","
              "\"register\":null,\"data\":\"21\",\"length\":1,"
              "\"result\":0}");
}

TEST_P(Launcher, PmbusWordsWithPec)
{
    Outcome r = sim("a", "i2cset -y 6 0x59 0x3b 0x0064 wp; i2cget -y 6 0x59 0x3b wp; "
                         "i2cget -y 6 0x59 0x90 wp; i2cset -y 6 0x59 0x3b 0x0028 w");
    EXPECT_EQ(r.out, "0x0064\n0x2465\nError: Write failed\n"); // 1125 x 2^4 RPM
}

// Two-byte and one-byte EEPROMs at bus 2, address 0x50, with plain transfers
// after I2C_SLAVE, as the factory EEPROM test does.
struct WidthCase {
    const char *scenario;
    const char *address; // word address 0 as sent
};

void PrintTo(const WidthCase &c, std::ostream *os)
{
    *os << "word address " << c.address;
}

class PlainEepromTest : public ::testing::TestWithParam<std::tuple<WidthCase, std::string>>
{
};

TEST_P(PlainEepromTest, PatternWrittenAndReadBack)
{
    const auto &[width, transport] = GetParam();
    TempFile scenario(width.scenario);
    TempFile log;
    std::string a = width.address;
    Outcome r = sim("bare",
                    std::string(build::plain_rw) + " /dev/i2c-2 0x50 w " + a + " r 8 w " + a +
                        " 5a 45 50 20 74 65 73 74 w " + a + " r 8",
                    "--scenario " + scenario.path() + " --transactions " + log.path(), transport);
    ASSERT_EQ(r.status, 0) << r.out;
    std::size_t w = a.size() / 3 + 1;
    EXPECT_EQ(r.out, "write " + std::to_string(w) + "\nread 8: ff ff ff ff ff ff ff ff\nwrite " +
                         std::to_string(w + 8) + "\nwrite " + std::to_string(w) +
                         "\nread 8: 5a 45 50 20 74 65 73 74\n");
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 5u);
    std::string pid;
    EXPECT_EQ(without_pid(lines[2], transport, pid),
              "{\"seq\":3,\"bus\":2,\"address\":\"0x50\",\"kind\":\"write\",\"register\":null,"
              "\"data\":\"" +
                  a + " 5a 45 50 20 74 65 73 74\",\"length\":" + std::to_string(w + 8) +
                  ",\"result\":0}");
}

INSTANTIATE_TEST_SUITE_P(
    Widths, PlainEepromTest,
    ::testing::Combine(
        ::testing::Values(
            WidthCase{R"({"devices":[{"bus":2,"address":"0x50","type":"eeprom","size":65536,
                      "address_bytes":2,"write_protected":false}]})",
                      "00 00"},
            WidthCase{R"({"devices":[{"bus":2,"address":"0x50","type":"eeprom","size":256,
                      "address_bytes":1}]})",
                      "00"}),
        ::testing::Values("relay", "umockdev")),
    [](const auto &p) {
        return std::string(std::string(std::get<0>(p.param).address).size() > 2 ? "TwoByte"
                                                                                : "OneByte") +
               (std::get<1>(p.param) == "relay" ? "Relay" : "Umockdev");
    });

TEST_P(Launcher, WriteProtectedEepromAndMissingDevice)
{
    TempFile scenario(R"({"devices":[{"bus":2,"address":"0x50","type":"eeprom","size":256,
                          "address_bytes":1,"write_protected":true,"fill":0}]})");
    Outcome r = sim("bare",
                    std::string(build::plain_rw) + " /dev/i2c-2 0x50 w 00 5a 45 w 00 r 2; " +
                        build::plain_rw + " /dev/i2c-2 0x51 w 00 r 1; " + build::plain_rw +
                        " /dev/i2c-3 0x50",
                    "--scenario " + scenario.path());
    EXPECT_EQ(r.out, "write 3\nwrite 1\nread 2: 00 00\nerror 6\nerror 6\nopen error 2\n");
}

TEST_P(Launcher, SwitchTemperatureInTheChildsNamespace)
{
    if (!vexa::sim::Chassis::switch_temperature_available())
        GTEST_SKIP() << vexa::sim::Chassis::switch_temperature_unavailable_reason();
    TempFile scenario(R"({"switch_temperature": 51000})");
    Outcome r = sim("b", "cat /var/run/broadcom/temp0", "--scenario " + scenario.path());
    EXPECT_EQ(r.out, "51000\n");
}

// What a command line writes when its standard output and error are a
// terminal (as the terminal shows it: lines end in "\r\n").
std::string on_terminal(const std::string &command)
{
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    std::string out;
    if (child < 0)
        return out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(terminal, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EIO once nothing holds the terminal any more
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(terminal);
    ::waitpid(child, nullptr, 0);
    return out;
}

// Without root there is no switch temperature file, and the drivers report
// the switch's sensor absent: the launcher says why, once, to a user at a
// terminal; a program that reads its standard error gets the command's
// messages alone. A chassis without the sensor has nothing to say.
TEST(LauncherSwitchTemperature, WhyItIsAbsentIsSaidOnceAtATerminal)
{
    int terminal[2];
    if (::openpty(&terminal[0], &terminal[1], nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP() << "no pseudo-terminal can be had here: " << std::strerror(errno);
    ::close(terminal[0]);
    ::close(terminal[1]);
    std::string as_user = "env -u TMPDIR -u XDG_RUNTIME_DIR ";
    if (::geteuid() == 0) {
        if (::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "running the launcher without root needs /usr/bin/setpriv";
        as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups " + as_user;
    }
    const std::string why = "chassis-sim: the switch temperature reads as absent: the switch "
                            "temperature file /var/run/broadcom/temp0 needs a private mount "
                            "namespace, which needs root";
    const auto times = [&why](const std::string &text) {
        int n = 0;
        for (std::size_t at = text.find(why); at != std::string::npos; at = text.find(why, at + 1))
            ++n;
        return n;
    };
    for (const std::string transport : {"relay", "umockdev"}) {
        SCOPED_TRACE(transport);
        const std::string launcher = as_user + build::chassis_sim + " --transport " + transport;
        const std::string read = " -- cat /var/run/broadcom/temp0";
        const std::string shown = on_terminal(launcher + " --model a" + read);
        EXPECT_EQ(times(shown), 1) << shown;
        EXPECT_NE(shown.find("/var/run/broadcom/temp0: No such file or directory"),
                  std::string::npos)
            << shown;
        const std::string piped = on_terminal(launcher + " --model a" + read + " 2>&1 | cat");
        EXPECT_EQ(times(piped), 0) << piped;
        EXPECT_NE(piped.find("No such file or directory"), std::string::npos) << piped;
        const std::string bare = on_terminal(launcher + " --model bare" + read);
        EXPECT_EQ(times(bare), 0) << bare;
    }
}

// The test bed lies in memory unless TMPDIR names a place, never under
// /dev (umockdev's preload takes paths there for its device nodes); the
// command sees TMPDIR as the user left it; nothing of the test bed is left
// once the launcher has ended.
TEST(LauncherTestBed, InMemoryUnlessTmpdirNamesAPlace)
{
    // TMPDIR as the command sees it, the test bed, its file system.
    const std::string show =
        std::string(" --model bare -- /bin/sh -c ") +
        quote("echo \"${TMPDIR-unset} $UMOCKDEV_DIR $(stat -f -c %T $UMOCKDEV_DIR)\"");
    struct Seen {
        std::string tmpdir, bed, fs;
    };
    auto run = [](const std::string &cmd) {
        Seen seen;
        if (FILE *p = ::popen(cmd.c_str(), "r")) {
            char buf[512];
            std::string out;
            while (std::fgets(buf, sizeof buf, p))
                out += buf;
            ::pclose(p);
            std::istringstream in(out);
            in >> seen.tmpdir >> seen.bed >> seen.fs;
            if (out.rfind(' ', 0) == 0) { // TMPDIR set but empty
                seen.fs = seen.bed;
                seen.bed = seen.tmpdir;
                seen.tmpdir.clear();
            }
        }
        return seen;
    };
    auto exists = [](const std::string &path) {
        struct stat st {
        };
        return ::stat(path.c_str(), &st) == 0;
    };

    char dir[] = "/tmp/sim-tmpdir-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    Seen seen = run("TMPDIR=" + std::string(dir) + " " + build::chassis_sim + show);
    EXPECT_EQ(seen.tmpdir, dir);
    EXPECT_EQ(seen.bed.rfind(std::string(dir) + "/umockdev.", 0), 0u) << seen.bed;
    EXPECT_FALSE(exists(seen.bed));

    // Unset, or set but empty (which is unset to GLib, and stays empty for
    // the command). As root, in memory when the launcher can mount its own
    // file system.
    const std::string own_mounts = own_mounts_unavailable();
    for (const char *env : {"env -u TMPDIR ", "TMPDIR= "}) {
        SCOPED_TRACE(env);
        seen = run(env + std::string(build::chassis_sim) + show);
        EXPECT_EQ(seen.tmpdir, std::string(env) == "TMPDIR= " ? "" : "unset");
        EXPECT_NE(seen.bed.rfind("/dev/", 0), 0u) << seen.bed;
        if (::geteuid() == 0 && own_mounts.empty()) {
            // The launcher's own file system in memory, gone with it.
            EXPECT_EQ(seen.fs, "tmpfs");
            EXPECT_EQ(seen.bed.rfind("/run/vexa-sim/umockdev.", 0), 0u) << seen.bed;
        }
        EXPECT_FALSE(exists(seen.bed)) << seen.bed;
    }

    // A TMPDIR the test bed cannot go in is an error before the command runs.
    for (const char *bad : {"/nonexistent", "/etc/passwd", "/proc"}) {
        SCOPED_TRACE(bad);
        std::string out;
        FILE *p = ::popen(("TMPDIR=" + std::string(bad) + " " + build::chassis_sim +
                           " --model a -- /bin/echo ran 2>&1")
                              .c_str(),
                          "r");
        char buf[512];
        while (p && std::fgets(buf, sizeof buf, p))
            out += buf;
        const int st = p ? ::pclose(p) : -1;
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 2);
        EXPECT_NE(out.find("the test bed cannot go in TMPDIR '" + std::string(bad) + "'"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("ran"), std::string::npos) << out;
    }

    // Without root (and without XDG_RUNTIME_DIR) it is GLib's default place.
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0) {
        seen = run("setpriv --reuid=65534 --regid=65534 --clear-groups env -u TMPDIR -u "
                   "XDG_RUNTIME_DIR " +
                   std::string(build::chassis_sim) + show);
        EXPECT_EQ(seen.bed.rfind("/tmp/umockdev.", 0), 0u) << seen.bed;
        EXPECT_FALSE(exists(seen.bed)) << seen.bed;
    }

    // Also when the command is killed, on a chassis with every part.
    seen = run(std::string(build::chassis_sim) + " --model a -- /bin/sh -c " +
               quote("echo \"x $UMOCKDEV_DIR x\"; " I2C_TOOLS_DIR
                     "/i2cget -y 2 0x32 0x01 >/dev/null; kill -KILL $$"));
    EXPECT_FALSE(seen.bed.empty());
    EXPECT_FALSE(exists(seen.bed)) << seen.bed;
    ::rmdir(dir);
    if (::geteuid() == 0 && !own_mounts.empty())
        GTEST_SKIP() << "everything else checked; as root the test bed lies in a file system of "
                        "the launcher's own, in a mount namespace of its own, and "
                     << own_mounts;
}

// On both transports the simulator's preload library is in front of
// umockdev's: on umockdev's transport it takes the command's opens of /dev
// paths to umockdev's one at a time (umockdev's table of descriptors takes
// no lock).
TEST_P(Launcher, CommandRunsUnderBothPreloadLibraries)
{
    Outcome r = sim("bare", "echo \"$LD_PRELOAD\"");
    EXPECT_EQ(r.out, std::string(build::sim_preload) + ":libumockdev-preload.so.0\n");
}

// On the relay the command starts while the chassis is built and waits,
// before its main(), for the launcher to hand it the test bed: it starts
// with the test bed's variables and without the descriptor it waited on.
TEST(LauncherRelay, HeldCommandStartsWithTheTestBedAndNothingMore)
{
    // What another launcher would have handed over is not passed on.
    ::setenv("VEXA_SIM_RELAY", "/elsewhere.sock", 1);
    ::setenv("VEXA_SIM_START_FD", "0", 1);
    Outcome r = sim("a",
                    "echo \"${VEXA_SIM_START_FD-none} $VEXA_SIM_RELAY\"; echo \"$UMOCKDEV_DIR\"; "
                    "for f in /proc/$$/fd/*; do readlink $f; done | grep -c socket; "
                    "i2cget -y 2 0x32 0x01",
                    "", "relay");
    ::unsetenv("VEXA_SIM_RELAY");
    ::unsetenv("VEXA_SIM_START_FD");
    std::istringstream out(r.out);
    std::string start, relay, bed, sockets, cpld;
    out >> start >> relay >> bed >> sockets >> cpld;
    EXPECT_EQ(start, "none") << r.out;
    EXPECT_FALSE(bed.empty());
    EXPECT_EQ(relay, bed + "/vexa-sim-relay.sock");
    EXPECT_EQ(sockets, "0") << r.out;
    EXPECT_EQ(cpld.rfind("0x", 0), 0u) << r.out;
}

// The hold itself, in the preload library: only the test bed's variables
// are taken from the launcher's message, and a program that gets no
// message (the chassis could not be built) ends before its main().
TEST(LauncherRelay, HoldTakesOnlyTheTestBedsVariables)
{
    TempFile message;
    {
        std::ofstream m(message.path(), std::ios::binary);
        const char text[] =
            "UMOCKDEV_DIR=/bed\0LD_PRELOAD=/evil.so\0no-equals\0VEXA_SIM_RELAY=/bed/s\0";
        m.write(text, sizeof text - 1);
    }
    auto run = [](const std::string &cmd) {
        std::string out;
        FILE *p = ::popen(cmd.c_str(), "r");
        char buf[256];
        while (p && std::fgets(buf, sizeof buf, p))
            out += buf;
        int st = p ? ::pclose(p) : -1;
        return std::make_pair(WIFEXITED(st) ? WEXITSTATUS(st) : -1, out);
    };
    auto [status, out] =
        run("VEXA_SIM_START_FD=3 LD_PRELOAD=" + std::string(build::sim_preload) + " /bin/sh -c " +
            quote("echo \"$UMOCKDEV_DIR $VEXA_SIM_RELAY ${VEXA_SIM_START_FD-none} $LD_PRELOAD\"") +
            " 3<" + message.path());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "/bed /bed/s none " + std::string(build::sim_preload) + "\n");
    std::tie(status, out) =
        run("VEXA_SIM_START_FD=3 LD_PRELOAD=" + std::string(build::sim_preload) +
            " /bin/echo ran 3</dev/null");
    EXPECT_EQ(status, 127);
    EXPECT_EQ(out, "");
    // A number that is no open descriptor holds nothing.
    std::tie(status, out) = run(
        "VEXA_SIM_START_FD=4097 LD_PRELOAD=" + std::string(build::sim_preload) + " /bin/echo ran");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "ran\n");
}

// A store by a program on the relay has been answered when its close()
// returns, as a kernel driver's store method has: the exported GPIO's
// directory is there and the fan's speed follows its new target at once.
// (On umockdev's transport the test bed's watch answers a moment later.)
TEST(LauncherRelay, StoreIsAnsweredWhenItsWriterClosesIt)
{
    const std::string gpio = "/sys/class/gpio", fan = "/sys/bus/i2c/devices/3-0029/fan1";
    for (int run = 0; run < 5; ++run) {
        Outcome r = sim("a",
                        std::string(build::sysfs_store) + " " + gpio + "/export 5 " + gpio +
                            "/gpio5/direction " + gpio + "/gpio5/value && " + build::sysfs_store +
                            " " + fan + "_target 7000 " + fan + "_input",
                        "", "relay");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, "in\n0\n7000\n");
    }
}

// A scenario that chassis-sim cannot apply ends it with status 2 and a
// message that says why, before the command runs.
TEST(LauncherScenario, BadScenariosEndWithStatusTwo)
{
    TempFile removed(R"({"remove_devices":[{"bus":2,"address":"0x32"}],
                         "units":{"trays":{"2":"removed"}}})");
    TempFile deep("{\"devices\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
    TempFile empty;
    TempFile toaster(R"({"devices":[{"bus":2,"address":"0x59","type":"toaster"}]})");
    // A FIFO that nobody writes ends the reading at once.
    const std::string fifo = removed.path() + ".fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string scenario;
        const char *message;
    };
    const Case cases[] = {
        {removed.path(),
         "units.trays.2: Fan Tray 2 (tray 1) needs the device at bus 2, address 0x32"},
        {deep.path(), "nest deeper than 64 levels"},
        {"/tmp", "Is a directory"},
        {"/dev/zero", "larger than 16 MiB"},
        {"/nonexistent/scenario.json", "No such file"},
        {fifo, "scenario is not valid JSON"},
        {empty.path(), "scenario is not valid JSON"},
        {toaster.path(), "devices[0].type: unknown device type \"toaster\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        Outcome r = sim("a", "echo ran", "--scenario " + c.scenario, "relay");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("ran"), std::string::npos) << r.out;
    }
    ::unlink(fifo.c_str());
}

INSTANTIATE_TEST_SUITE_P(Transports, Launcher, ::testing::Values("relay", "umockdev"),
                         transport_name);

} // namespace
