// What vexa-platform loads as a driver library (--library) and fwd-agent as
// a plug-in must be a regular file: a FIFO, which dlopen would wait on for a
// writer, a device and a directory are refused before loading, with the
// reason (vexa-platform: status 1, as for a library that cannot be loaded;
// fwd-agent: 2, as for a plug-in that cannot be loaded). A symbolic link to
// a regular file is loaded.
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace loading_cases
{

using namespace tool_test;

TEST(Loading, WhatIsNotARegularFileIsRefusedBeforeLoading)
{
    vexa_test::TempDir dir;
    const std::string fifo = dir.file("fifo.so");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string library_link = dir.file("library.so");
    const std::string plugin_link = dir.file("plugin.so");
    ASSERT_EQ(::symlink(build::model_a_library, library_link.c_str()), 0);
    ASSERT_EQ(::symlink(build::debug_plugin, plugin_link.c_str()), 0);
    const std::string fifo_link = dir.file("fifo-link.so");
    ASSERT_EQ(::symlink(fifo.c_str(), fifo_link.c_str()), 0);
    const struct {
        std::string path, why; // why: empty when it loads
    } cases[] = {
        {fifo, "is a FIFO, not a regular file"},
        {fifo_link, "is a FIFO, not a regular file"},
        {"/dev/zero", "is a character device, not a regular file"},
        {dir.path(), "is a directory, not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // timeout: a program waiting on the FIFO would be ended with 124.
        const Result tool = run("timeout 20 " + program + " --library " + c.path + " show");
        EXPECT_EQ(tool.status, 1);
        EXPECT_EQ(tool.err, "vexa-platform: error: cannot load " + c.path + " (--library " +
                                c.path + "): " + c.why + "\n");
        EXPECT_EQ(tool.out, "");
        const Result agent = run("timeout 20 " + std::string(build::fwd_agent) + " " + c.path);
        EXPECT_EQ(agent.status, 2);
        EXPECT_EQ(agent.err, "agent: cannot load " + c.path + ": " + c.why + "\n");
    }
    // Links to regular files load as the files do.
    const Result tool =
        run(chassis_sim + " --model a -- " + program + " --library " + library_link + " show led");
    EXPECT_EQ(tool.status, 0) << tool.err;
    EXPECT_NE(tool.out.find("  Locator:     off"), std::string::npos) << tool.out;
    const Result agent = run(std::string(build::fwd_agent) + " " + plugin_link);
    EXPECT_EQ(agent.status, 0) << agent.err;
    EXPECT_NE(agent.out.find("agent: discover_ports -> 0"), std::string::npos) << agent.out;
}

} // namespace loading_cases
