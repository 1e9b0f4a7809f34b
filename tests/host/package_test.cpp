// The Debian package as a user gets it: built with CPack from this build,
// unpacked with dpkg-deb into a temporary root, and its programs run from
// there on the virtual chassis; a program built against its headers with its
// pkg-config file loads its library.
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

using namespace tool_test;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The package is built and unpacked once, before the first test of the suite, since packing is
// slow next to the checks. The tests share the one unpacked tree, so a test must not change it.
class Package : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        dir = new vexa_test::TempDir;
        // The -B option puts the package in the temporary directory instead of the build tree, so
        // no package left there by an earlier run can be picked up.
        const Result built = run(std::string(CPACK) + " --config " + BUILD_DIR +
                                 "/CPackConfig.cmake -B " + dir->file("pkg"));
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        // PROJECT_VERSION is a string literal joined in by the preprocessor. The name must match
        // what CPack generates, and the existence check below catches a difference before
        // unpacking.
        deb = dir->file("pkg/vexa-platform_" PROJECT_VERSION "_amd64.deb");
        ASSERT_TRUE(std::filesystem::exists(deb)) << built.out;
        root = dir->file("root");
        // The -x option only extracts the file tree: nothing is registered with the system, and no
        // maintainer scripts run.
        const Result unpacked = run("dpkg-deb -x " + deb + " " + root);
        ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    // These are static because the suite's set-up runs before any fixture object exists.
    static vexa_test::TempDir *dir;
    static std::string deb, root;
};

vexa_test::TempDir *Package::dir = nullptr;
std::string Package::deb, Package::root;

TEST_F(Package, HoldsTheLibrariesProgramsPluginsHeadersAndManPage)
{
    for (const char *file :
         {"usr/bin/vexa-platform", "usr/bin/fwd-agent", "usr/bin/zep_mcp2221_access_Over2K",
          "usr/bin/zep_mcp2221_access_256Bytes", "usr/lib/libvexa-x86-64-tarn-m71-q5.so",
          "usr/lib/libvexa-x86-64-tarn-m73-q6.so", "usr/lib/vexa-platform/plugins/debug.so",
          "usr/lib/vexa-platform/plugins/veth.so", "usr/lib/pkgconfig/vexa-platform.pc",
          "usr/include/vexa-platform/vexa/records.h", "usr/include/vexa-platform/hux/api.h",
          "usr/include/vexa-platform/zub/zub.h",
          "usr/include/vexa-platform/x86_64_tarn_m73_q6/leds.h",
          "usr/include/vexa-platform/agent_driver/hooks.h", "usr/share/man/man1/vexa-platform.1",
          "usr/share/vexa-platform/vexa-platform.schema.json"})
        EXPECT_TRUE(std::filesystem::exists(root + "/" + file)) << file;
    // The whole text is compared, so a changed dependency, version bound or order has to be
    // changed here too.
    const Result info = run("dpkg-deb -f " + deb + " Package Depends");
    EXPECT_EQ(info.out, "Package: vexa-platform\nDepends: libc6 (>= 2.34), libstdc++6, libgcc-s1, "
                        "libi2c0\n");
}

TEST_F(Package, InstalledProgramShowsTheVirtualChassis)
{
    for (const char *model : {"a", "b"}) {
        SCOPED_TRACE(model);
        const Result r = run(chassis_sim + " --model " + model + " -- " + root +
                             "/usr/bin/vexa-platform --model " + model + " show");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const std::string platform =
            std::string(model) == "a" ? "x86-64-tarn-m71-q5-r0" : "x86-64-tarn-m73-q6-r0";
        // Searching backwards from position 0 can match only at the start, and the newline makes
        // the name the entire first line.
        EXPECT_EQ(r.out.rfind(platform + "\n", 0), 0u) << r.out;
        // The installed library, found beside the installed program.
        EXPECT_TRUE(has(r.out, "Library: " + root + "/usr/bin/../lib/libvexa-")) << r.out;
        EXPECT_TRUE(has(r.out, "\nCPLD versions: 2.1.3\n")) << r.out;
    }
}

TEST_F(Package, InstalledAgentLoadsTheInstalledPlugin)
{
    const Result r = run(root + "/usr/bin/fwd-agent " + root +
                         "/usr/lib/vexa-platform/plugins/debug.so --start-rx");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "agent: discover_ports -> 0 count 4\n")) << r.out;
    EXPECT_TRUE(has(r.out, "DEBUG_DRV: Fake starting RX\n")) << r.out;
}

TEST_F(Package, AProgramBuildsAgainstTheInstalledHeaders)
{
    // The assignment before the command sets the variable for that one pkg-config call only.
    const std::string pc = "PKG_CONFIG_PATH=" + root + "/usr/lib/pkgconfig pkg-config ";
    const Result flags = run(pc + "--cflags --libs vexa-platform");
    ASSERT_EQ(flags.status, 0) << flags.err;
    const Result library = run(pc + "--variable=model_a_library vexa-platform");
    ASSERT_EQ(library.status, 0) << library.err;
    const std::string exe = dir->file("installed_core");
    std::string link = flags.out;
    // The trailing newline has to go: run() appends its redirection of standard error to the
    // command, and a newline before it would end the command early. If the output were blank, npos
    // + 1 wraps to 0 and the string becomes empty.
    link.erase(link.find_last_not_of(" \n") + 1);
    // With -rdynamic the program exports its core functions, so the library it opens with dlopen
    // can bind to them. The link flags follow the source file because the linker resolves
    // libraries in order.
    const Result built = run(std::string(C_COMPILER) + " -std=c11 -Wall -Werror -rdynamic " +
                             checkers + "/installed_core.c -o " + exe + " " + link);
    ASSERT_EQ(built.status, 0) << built.err;
    std::string lib = library.out;
    lib.erase(lib.find_last_not_of(" \n") + 1);
    const Result r = run(chassis_sim + " --model a -- " + exe + " " + lib);
    ASSERT_EQ(r.status, 0) << r.err;
    // The 0 after "fan 1" is the return value of the fan read, and 22 counts the object ids before
    // the first zero.
    EXPECT_EQ(r.out, "platform x86-64-tarn-m71-q5-r0\nobjects 22\nfan 1 0 Fan Tray 1, Left Fan "
                     "10000 RPM\n");
}

} // namespace
