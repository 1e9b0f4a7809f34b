// The Debian packages as a user gets them: built by dpkg-buildpackage from
// this build (the test package.build, scripts/build-packages.sh), installed
// with dpkg into a fresh root, maintainer scripts and all, and used as on a
// system that has them installed: the root's /usr is laid over the
// machine's in a private mount namespace, so that the programs run as
// /usr/bin/... and find their libraries, headers and files where the
// packages put them. The programs run on the virtual chassis.
#include "service_run.hpp"
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>

namespace
{

using namespace tool_test;
namespace fs = std::filesystem;

const std::string package_dir = PACKAGE_DIR;
const std::string version = PROJECT_VERSION;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

std::string trimmed(std::string text)
{
    text.erase(text.find_last_not_of(" \n") + 1);
    return text;
}

const std::string model_a_package = "libvexa-x86-64-tarn-m71-q5-1";
const std::string model_b_package = "libvexa-x86-64-tarn-m73-q6-1";

// Every package with the files it holds beside its copyright and changelog:
// a path, or a directory ending in '/' for a tree of files (the headers).
struct PackageFiles {
    std::string name;
    std::vector<std::string> files;
    bool has_debug_symbols;
};

const std::vector<PackageFiles> &package_files()
{
    static const std::vector<PackageFiles> table{
        {model_a_package,
         {"usr/lib/libvexa-x86-64-tarn-m71-q5.so.1", "usr/lib/libvexa-x86-64-tarn-m71-q5.so"},
         true},
        {model_b_package,
         {"usr/lib/libvexa-x86-64-tarn-m73-q6.so.1", "usr/lib/libvexa-x86-64-tarn-m73-q6.so"},
         true},
        {"libvexa-platform-dev",
         {"usr/include/vexa-platform/", "usr/lib/pkgconfig/vexa-platform.pc"},
         false},
        {"vexa-platform",
         {"usr/bin/vexa-platform", "usr/share/man/man1/vexa-platform.1.gz",
          "usr/share/vexa-platform/vexa-platform.schema.json",
          "lib/systemd/system/vexa-platform.service", "etc/default/vexa-platform"},
         true},
        {"vexa-agent-drivers",
         {"usr/bin/fwd-agent", "usr/share/man/man1/fwd-agent.1.gz",
          "usr/lib/vexa-platform/plugins/debug.so", "usr/lib/vexa-platform/plugins/veth.so"},
         true},
        {"vexa-eeprom-test",
         {"usr/bin/zep_mcp2221_access_Over2K", "usr/bin/zep_mcp2221_access_256Bytes",
          "usr/share/man/man1/zep_mcp2221_access_Over2K.1.gz",
          "usr/share/man/man1/zep_mcp2221_access_256Bytes.1.gz"},
         true},
    };
    return table;
}

std::string deb(const std::string &package)
{
    return package_dir + "/" + package + "_" + version + "_amd64.deb";
}

std::vector<std::string> all_debs()
{
    std::vector<std::string> debs;
    for (const PackageFiles &p : package_files()) {
        debs.push_back(deb(p.name));
        if (p.has_debug_symbols)
            debs.push_back(deb(p.name + "-dbgsym"));
    }
    return debs;
}

std::string field(const std::string &package, const std::string &name)
{
    return trimmed(run("dpkg-deb -f " + quote(deb(package)) + " " + name).out);
}

// The package names a Depends field names, without versions or alternatives.
std::set<std::string> names_in(const std::string &depends)
{
    std::set<std::string> names;
    size_t start = 0;
    while (start < depends.size()) {
        start = depends.find_first_not_of(" ,|\n", start);
        if (start == std::string::npos)
            break;
        const size_t end = depends.find_first_of(" ,|(\n", start);
        names.insert(depends.substr(start, end - start));
        start = depends.find_first_of(",|", start);
    }
    return names;
}

// dpkg ARGS on ROOT. The maintainer scripts run outside the root on it
// (DPKG_ROOT), and see no running systemd: they leave the machine's alone.
Result dpkg_on(const std::string &root, const std::string &args)
{
    return run("unshare --mount --propagation private sh -c " +
               quote("if [ -d /run/systemd/system ]; then mount -t tmpfs none /run/systemd; fi; "
                     "exec dpkg --root=" +
                     quote(root) + " --force-script-chrootless --log=/dev/null " + args) +
               " 2>&1");
}

// A fresh root laid out as Debian's (/bin, /lib and /sbin in /usr) whose
// package database knows only the machine's installed copies of what the
// packages depend on, so that dpkg checks every dependency; then the
// packages installed into it with dpkg, dependencies checked.
std::string make_root(const std::string &root)
{
    std::set<std::string> ours, needed;
    for (const PackageFiles &p : package_files())
        ours.insert({p.name, p.name + "-dbgsym"});
    for (const std::string &d : all_debs())
        for (const std::string &name : names_in(run("dpkg-deb -f " + quote(d) + " Depends").out))
            if (!ours.contains(name))
                needed.insert(name);
    std::string names;
    for (const std::string &name : needed)
        names += " " + quote(name);
    std::string debs;
    for (const std::string &d : all_debs())
        debs += " " + quote(d);
    const std::string r = quote(root);
    const Result made = run("mkdir -p " + r + "/usr/bin " + r + "/usr/lib " + r + "/usr/sbin " + r +
                            "/etc " + r + "/var/lib/dpkg/info " + r + "/var/lib/dpkg/updates " + r +
                            "/var/lib/dpkg/triggers && ln -s usr/bin " + r +
                            "/bin && ln -s usr/lib " + r + "/lib && ln -s usr/sbin " + r +
                            "/sbin && dpkg-query -s" + names + " > " + r + "/var/lib/dpkg/status");
    if (made.status != 0)
        return "making the root: " + made.err;
    const Result installed = dpkg_on(root, "-i" + debs);
    if (installed.status != 0)
        return "dpkg -i: " + installed.out;
    return "";
}

// COMMAND run with ROOT's /usr laid over the machine's.
std::string on_system(const std::string &root, const std::string &command)
{
    return "unshare --mount --propagation private sh -c " +
           quote("mount -t overlay vexa-installed -o ro,lowerdir=" + root + "/usr:/usr /usr && " +
                 command);
}

class Package : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(geteuid(), 0u) << "the package test installs with dpkg and mounts an overlay: "
                                    "run it as root";
        for (const std::string &d : all_debs())
            ASSERT_TRUE(fs::exists(d)) << d << " (built by the test package.build)";
        dir = new vexa_test::TempDir;
        root = dir->file("root");
        ASSERT_EQ(root.find_first_of(":,"), std::string::npos) << root;
        const std::string error = make_root(root);
        ASSERT_EQ(error, "");
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static Result installed(const std::string &command) { return run(on_system(root, command)); }
    static std::string installed_command(const std::string &command)
    {
        return on_system(root, command);
    }
    static vexa_test::TempDir *dir;
    static std::string root;
};

vexa_test::TempDir *Package::dir = nullptr;
std::string Package::root;

TEST_F(Package, EachPackageHoldsItsFilesAndNoOthers)
{
    for (const PackageFiles &p : package_files()) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(field(p.name, "Version"), version);
        std::vector<std::string> expected = p.files;
        expected.push_back("usr/share/doc/" + p.name + "/copyright");
        expected.push_back("usr/share/doc/" + p.name + "/changelog.gz");
        std::set<std::string> found;
        for (std::string line : lines_of(run("dpkg-deb -c " + quote(deb(p.name))).out)) {
            if (line.starts_with("d"))
                continue;
            std::string path = line.substr(line.find("./") + 2);
            path = path.substr(0, path.find(" -> "));
            bool known = false;
            for (const std::string &file : expected)
                if (path == file || (file.ends_with("/") && path.starts_with(file))) {
                    found.insert(file);
                    known = true;
                }
            EXPECT_TRUE(known) << path << " does not belong in " << p.name;
        }
        for (const std::string &file : expected)
            EXPECT_TRUE(found.contains(file)) << file << " missing from " << p.name;
    }
    // The tree of headers, one of each include root.
    for (const char *header :
         {"vexa/records.h", "hux/api.h", "zub/zub.h", "tarn/fans.h", "x86_64_tarn_m71_q5/leds.h",
          "x86_64_tarn_m73_q6/leds.h", "agent_driver/hooks.h"})
        EXPECT_TRUE(fs::exists(root + "/usr/include/vexa-platform/" + header)) << header;
}

// Debian's shared-library rules: the SONAME names the package, the shlibs
// file tells a program's package which package and version it needs, and
// the ldconfig trigger runs when the library comes or goes. The name the
// core loads is the runtime package's, so it loads without the -dev package.
TEST_F(Package, DriverLibrariesArePublicSharedLibraries)
{
    for (const std::string name : {"libvexa-x86-64-tarn-m71-q5", "libvexa-x86-64-tarn-m73-q6"}) {
        SCOPED_TRACE(name);
        const std::string package = name + "-1";
        const std::string library = root + "/usr/lib/" + name + ".so.1";
        EXPECT_TRUE(has(run("readelf -d " + quote(library)).out,
                        "(SONAME)             Library soname: [" + name + ".so.1]\n"));
        EXPECT_EQ(fs::read_symlink(root + "/usr/lib/" + name + ".so"), name + ".so.1");
        vexa_test::TempDir control;
        ASSERT_EQ(run("dpkg-deb -e " + quote(deb(package)) + " " + quote(control.file("c"))).status,
                  0);
        EXPECT_EQ(slurp(control.file("c/shlibs")),
                  name + " 1 " + package + " (>= " + version + ")\n");
        EXPECT_TRUE(has(slurp(control.file("c/triggers")), "activate-noawait ldconfig\n"));
        EXPECT_TRUE(names_in(field(package, "Depends")).contains("libi2c0"));
    }
    const std::string tool = field("vexa-platform", "Depends");
    for (const std::string &package : {model_a_package, model_b_package})
        EXPECT_TRUE(has(tool, package + " (= " + version + ")")) << tool;
    vexa_test::TempDir control;
    ASSERT_EQ(
        run("dpkg-deb -e " + quote(deb("vexa-platform")) + " " + quote(control.file("c"))).status,
        0);
    EXPECT_EQ(slurp(control.file("c/conffiles")), "/etc/default/vexa-platform\n");
}

// Every program and library is stripped; its build ID names the file of
// its debug information, which the -dbgsym packages hold.
TEST_F(Package, BinariesAreStrippedWithTheirDebugInformationInDbgsymPackages)
{
    int checked = 0;
    for (const auto &entry : fs::recursive_directory_iterator(root + "/usr")) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || entry.is_symlink() || has(path, "/usr/lib/debug/") ||
            slurp(path).substr(0, 4) != "\x7f"
                                        "ELF")
            continue;
        SCOPED_TRACE(path);
        ++checked;
        const std::string sections = run("readelf -SW " + quote(path)).out;
        EXPECT_FALSE(has(sections, " .debug_info ")) << "not stripped";
        EXPECT_FALSE(has(sections, " .symtab ")) << "not stripped";
        const std::string notes = run("readelf -n " + quote(path)).out;
        const std::string key = "Build ID: ";
        const size_t at = notes.find(key);
        ASSERT_NE(at, std::string::npos) << notes;
        const std::string id =
            notes.substr(at + key.size(), notes.find('\n', at) - at - key.size());
        const std::string debug =
            root + "/usr/lib/debug/.build-id/" + id.substr(0, 2) + "/" + id.substr(2) + ".debug";
        ASSERT_TRUE(fs::exists(debug)) << debug;
        const std::string debug_sections = run("readelf -SW " + quote(debug)).out;
        EXPECT_TRUE(has(debug_sections, " .debug_info ")) << debug_sections;
    }
    // Two libraries, four programs, two plug-ins.
    EXPECT_EQ(checked, 8);
}

// The installed program finds the installed library beside it (../lib), by
// --model or by the platform ONIE's machine.conf names, as the service
// does; a bare library name goes to the dynamic linker, which finds the
// runtime package's link in /usr/lib.
TEST_F(Package, InstalledProgramShowsTheVirtualChassis)
{
    vexa_test::TempDir conf;
    const std::string machine_conf = conf.file("machine.conf");
    std::ofstream(machine_conf) << "onie_platform=x86_64-tarn_m73_q6-r0\n";
    const struct {
        const char *model;
        std::string options, platform, library;
    } cases[] = {
        {"a", "--model a", "x86-64-tarn-m71-q5-r0",
         "/usr/bin/../lib/libvexa-x86-64-tarn-m71-q5.so"},
        {"b", "--machine-conf " + machine_conf, "x86-64-tarn-m73-q6-r0",
         "/usr/bin/../lib/libvexa-x86-64-tarn-m73-q6.so"},
        {"b", "--library libvexa-x86-64-tarn-m73-q6.so", "x86-64-tarn-m73-q6-r0",
         "libvexa-x86-64-tarn-m73-q6.so"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        const Result r = installed(chassis_sim + " --model " + c.model +
                                   " -- /usr/bin/vexa-platform " + c.options + " show");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.out.rfind(c.platform + "\n", 0), 0u) << r.out;
        EXPECT_TRUE(has(r.out, "\nLibrary: " + c.library + " (interface version 1)\n")) << r.out;
        EXPECT_TRUE(has(r.out, "\nCPLD versions: 2.1.3\n")) << r.out;
    }
}

// The service's program: one management pass on model A at 36 degrees is
// level 1, and the supplies' fans get a duty of 60 % (0x3c) through PMBus
// FAN_COMMAND_1 (0x3b) at 0x58 and 0x59 on bus 6.
TEST_F(Package, InstalledServiceProgramRunsAManagementPass)
{
    vexa_test::TempDir work;
    const std::string machine_conf = work.file("machine.conf");
    std::ofstream(machine_conf) << "onie_platform=x86_64-tarn_m71_q5-r0\n";
    const std::string log = work.file("tx.jsonl");
    const Result r = installed(chassis_sim + " --model a --transactions " + log +
                               " -- /usr/bin/vexa-platform --machine-conf " + machine_conf +
                               " manage --count 1");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("pass 1: level 1 (hottest Switch (External) +36.0°C); fans 1-6 10000 "
                          "RPM, fans 7-8 10800 RPM; ",
                          0),
              0u)
        << r.out;
    std::vector<std::string> duty;
    for (const std::string &line : lines_of(slurp(log)))
        if (has(line, "\"kind\":\"word-data-write\",\"register\":\"0x3b\","))
            duty.push_back(
                line.substr(line.find("\"bus\""), line.find(",\"length\"") - line.find("\"bus\"")));
    EXPECT_EQ(
        duty,
        (std::vector<std::string>{
            R"("bus":6,"address":"0x59","kind":"word-data-write","register":"0x3b","data":"3c 00")",
            R"("bus":6,"address":"0x58","kind":"word-data-write","register":"0x3b","data":"3c 00")"}));
}

// A setting of the installed unit.
std::string unit_setting(const std::string &unit, const std::string &name)
{
    const std::string key = "\n" + name + "=";
    const size_t at = unit.find(key);
    return at == std::string::npos
               ? std::string()
               : unit.substr(at + key.size(), unit.find('\n', at + 1) - at - key.size());
}

// The service as its unit runs it: the unit's ExecStart= (with the model
// for VEXA_PLATFORM_OPTIONS, passes 0.2 s apart and a metrics file of the
// test's) on the virtual chassis, with systemd's NOTIFY_SOCKET and the
// WATCHDOG_USEC of the unit's WatchdogSec=60, and the capabilities of its
// CapabilityBoundingSet= alone (setpriv), which take the hardware lock.
// READY=1 after the first pass, a keep-alive with each, STOPPING=1 and
// status 0 on SIGTERM; the metrics file replaced whole after every pass.
TEST_F(Package, InstalledServiceNotifiesAndStopsOnSigterm)
{
    const std::string unit = slurp(root + "/lib/systemd/system/vexa-platform.service");
    std::string command = unit_setting(unit, "ExecStart");
    ASSERT_NE(command, "") << unit;
    std::string caps = unit_setting(unit, "CapabilityBoundingSet");
    ASSERT_TRUE(caps.starts_with("CAP_")) << caps;
    for (char &ch : caps)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string bounding = "-all,+" + caps.substr(4);
    vexa_test::TempDir work;
    const std::string metrics = work.file("vexa-platform.prom");
    for (const auto &[from, to] :
         {std::pair<std::string, std::string>{"$VEXA_PLATFORM_OPTIONS", "--model a"},
          {"--interval 10", "--interval 0.2"},
          {"/var/lib/prometheus/node-exporter/vexa-platform.prom", metrics}}) {
        const size_t where = command.find(from);
        ASSERT_NE(where, std::string::npos) << from << " in " << command;
        command.replace(where, from.size(), to);
    }
    const service_test::ServiceRun r = service_test::run_service(
        installed_command(chassis_sim + " --model a -- setpriv --bounding-set " + bounding + " " +
                          command + " 2>" + work.file("err")),
        work.file("notify"), 60000000L, metrics,
        [](const std::string &text) {
            return text.starts_with("# HELP vexa_platform_info ") &&
                   text.ends_with("\nvexa_management_fan_speed_set_rpm{fan=\"8\"} 10800\n");
        },
        [](int pass, pid_t pid) {
            if (pass == 3)
                kill(pid, SIGTERM);
        });
    EXPECT_EQ(r.status, 0) << slurp(work.file("err"));
    ASSERT_GE(r.messages.size(), 5u);
    EXPECT_EQ(r.messages.front().text,
              "READY=1\nSTATUS=pass 1: level 1 (hottest Switch (External) +36.0°C)");
    for (size_t pass = 1; pass + 1 < r.messages.size(); ++pass)
        EXPECT_EQ(r.messages[pass].text, "WATCHDOG=1\nSTATUS=pass " + std::to_string(pass) +
                                             ": level 1 (hottest Switch (External) +36.0°C)");
    EXPECT_EQ(r.messages.back().text, "STOPPING=1\nSTATUS=stopping on SIGTERM");
    for (size_t i = 1; i < r.inodes.size(); ++i)
        EXPECT_NE(r.inodes[i], r.inodes[i - 1]);
    EXPECT_EQ(r.partial_reads, 0) << "of " << r.reads;
    EXPECT_TRUE(has(slurp(metrics), "\nvexa_thermal_temperature_celsius{sensor=\"4\"} 36\n"));
    EXPECT_FALSE(has(slurp(work.file("err")), "hardware lock")) << slurp(work.file("err"));
    // Without that capability the lock is not taken, and the program says so.
    const Result bare = installed(chassis_sim + " --model a -- setpriv --bounding-set -all " +
                                  "/usr/bin/vexa-platform --model a show thermal");
    EXPECT_TRUE(has(bare.err, "not taking the switch's hardware lock")) << bare.err;
}

TEST_F(Package, InstalledAgentLoadsTheInstalledPlugin)
{
    const Result r = installed("/usr/bin/fwd-agent /usr/lib/vexa-platform/plugins/debug.so "
                               "--start-rx");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "agent: discover_ports -> 0 count 4\n")) << r.out;
    EXPECT_TRUE(has(r.out, "DEBUG_DRV: Fake starting RX\n")) << r.out;
}

// Each program writes "ZEP test" (5a 45 50 20 74 65 73 74) at word address
// 0 of the EEPROM at 0x50 on bus 2, with a word address of its width.
TEST_F(Package, InstalledEepromProgramsPassOnTheirEeproms)
{
    const struct {
        const char *program, *scenario, *write;
    } cases[] = {
        {"zep_mcp2221_access_Over2K", "eeprom-2byte.json", "00 00 5a 45 50 20 74 65 73 74"},
        {"zep_mcp2221_access_256Bytes", "eeprom-1byte.json", "00 5a 45 50 20 74 65 73 74"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.program);
        vexa_test::TempDir work;
        const std::string log = work.file("tx.jsonl");
        const Result r =
            installed(chassis_sim + " --model bare --scenario " + scenarios + "/" + c.scenario +
                      " --transactions " + log + " -- /usr/bin/" + c.program);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_TRUE(r.out.ends_with("Read : ZEP test\nResult: PASS\n")) << r.out;
        EXPECT_TRUE(has(slurp(log), std::string(R"("bus":2,"address":"0x50","kind":"write",)") +
                                        R"("register":null,"data":")" + c.write + "\""))
            << slurp(log);
    }
}

// The -dev package as a user builds with it: pkg-config finds the file in
// its default path, and the program loads the library the file names.
TEST_F(Package, AProgramBuildsAgainstTheInstalledHeaders)
{
    vexa_test::TempDir work;
    const std::string exe = work.file("installed_core");
    const Result flags = installed("pkg-config --cflags --libs vexa-platform");
    ASSERT_EQ(flags.status, 0) << flags.err;
    // The file finds its prefix from where it lies (/usr/lib/pkgconfig/../..).
    const std::string cflags = trimmed(flags.out);
    ASSERT_TRUE(cflags.starts_with("-I") && cflags.ends_with(" -ldl")) << cflags;
    EXPECT_EQ(fs::path(cflags.substr(2, cflags.size() - 7)).lexically_normal(),
              "/usr/include/vexa-platform");
    const Result library = installed("pkg-config --variable=model_a_library vexa-platform");
    ASSERT_EQ(library.status, 0) << library.err;
    EXPECT_EQ(fs::path(trimmed(library.out)).lexically_normal(),
              "/usr/lib/libvexa-x86-64-tarn-m71-q5.so");
    const Result built =
        installed(std::string(C_COMPILER) + " -std=c11 -Wall -Werror -rdynamic " + checkers +
                  "/installed_core.c -o " + exe + " " + trimmed(flags.out));
    ASSERT_EQ(built.status, 0) << built.err;
    const Result r = installed(chassis_sim + " --model a -- " + exe + " " + trimmed(library.out));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "platform x86-64-tarn-m71-q5-r0\nobjects 22\nfan 1 0 Fan Tray 1, Left Fan "
                     "10000 RPM\n");
}

// The unit: enabled by the package's maintainer scripts, and clean for
// systemd-analyze verify as systemd sees it on the installed system (the
// program, /bin/sh and the man page named in Documentation= exist there).
TEST_F(Package, ServiceUnitIsEnabledAndVerifies)
{
    EXPECT_EQ(fs::read_symlink(root + "/etc/systemd/system/multi-user.target.wants/"
                                      "vexa-platform.service"),
              "/lib/systemd/system/vexa-platform.service");
    const std::string unit = slurp(root + "/lib/systemd/system/vexa-platform.service");
    for (const char *line :
         {"\nType=notify\n", "\nWatchdogSec=60\n", "\nRestart=on-failure\n",
          "\nExecStart=/usr/bin/vexa-platform $VEXA_PLATFORM_OPTIONS manage --count 0 --interval "
          "10 --metrics-file /var/lib/prometheus/node-exporter/vexa-platform.prom\n",
          "\nReadWritePaths=/var/lib/prometheus/node-exporter\n", "\nStandardOutput=null\n",
          // The hardware lock: a System V segment without permission bits.
          "\nCapabilityBoundingSet=CAP_IPC_OWNER\n"})
        EXPECT_TRUE(has(unit, line)) << line;
    EXPECT_FALSE(has(unit, "\nPrivateIPC=")) << "the support library's locks are System V memory";
    EXPECT_FALSE(has(unit, "\nExecReload=")) << "every setting is on the command line";
    EXPECT_TRUE(fs::is_directory(root + "/var/lib/prometheus/node-exporter"));
    const Result verified = installed("systemd-analyze verify vexa-platform.service 2>&1");
    EXPECT_EQ(verified.status, 0) << verified.out << verified.err;
    EXPECT_EQ(verified.out, "");
}

// Purging every package leaves no file behind: the maintainer scripts take
// back the unit's links and their own state (deb-systemd-helper keeps its
// directories, as on any system). dpkg removes the directories only these
// packages held, so the root's own links may go with them.
TEST_F(Package, PurgeLeavesNothingBehind)
{
    vexa_test::TempDir work;
    const std::string other = work.file("root");
    ASSERT_EQ(make_root(other), "");
    std::string names;
    for (const PackageFiles &p : package_files())
        names += " " + p.name + (p.has_debug_symbols ? " " + p.name + "-dbgsym" : "");
    const Result purged = dpkg_on(other, "--purge" + names);
    ASSERT_EQ(purged.status, 0) << purged.out;
    const std::set<std::string> skeleton{"/bin", "/lib", "/sbin"};
    int files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(other)) {
        const std::string path = entry.path().string().substr(other.size());
        if (path.starts_with("/var/lib/dpkg/") || skeleton.contains(path) ||
            (entry.is_directory() && !entry.is_symlink()))
            continue;
        ADD_FAILURE() << path << " left after purge";
        ++files;
    }
    EXPECT_EQ(files, 0);
}

} // namespace
