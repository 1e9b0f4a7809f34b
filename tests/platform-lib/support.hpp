// Helpers of the support-library tests: capture of the library's log lines,
// capture of stream output, descriptor accounting.
#pragma once

#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hux/builtin_datatypes.h"
#include "hux/log.h"
#include "hux/pvs.h"
#include "vexa/vexalib.h"
#include "vexa_test/buffer_stream.hpp"
#include "vexa_test/log_capture.hpp"
#include "vexa_test/temp_dir.hpp"

namespace vexalib_test
{

// The vexalib log object redirected into memory for the life of the object.
class LogCapture : public vexa_test::LogCapture
{
  public:
    LogCapture() : vexa_test::LogCapture(__hux_log_vexalib__) {}
};

using vexa_test::BufferStream;

// A private directory with the library's log captured, for tests of the
// functions that take file paths.
class FileFixture : public ::testing::Test
{
  protected:
    std::string put(const std::string &name, const std::string &content)
    {
        return tmp.put(name, content);
    }
    static std::string contents(const std::string &path) { return vexa_test::TempDir::read(path); }

    vexa_test::TempDir tmp;
    const std::string dir = tmp.path();
    LogCapture log;
};

// Number of open descriptors of the process (no /proc needed).
inline int open_descriptors()
{
    int n = 0;
    for (int fd = 0; fd < 1024; fd++)
        if (fcntl(fd, F_GETFD) != -1)
            n++;
    return n;
}

// Number of open descriptors on I2C bus nodes. Under umockdev a client's
// /dev/i2c-N is a pseudo-terminal (a plain file stands in for a node in
// some tests); the chassis's own threads never hold either kind.
inline int bus_descriptors()
{
    int n = 0;
    for (int fd = 0; fd < 1024; fd++) {
        char target[256] = {};
        std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (readlink(link.c_str(), target, sizeof(target) - 1) < 0)
            continue;
        std::string t = target;
        if (t.rfind("/dev/pts/", 0) == 0 || t.find("/dev/i2c-") != std::string::npos)
            n++;
    }
    return n;
}

// The text the runtime's errno datatype prints for an error number.
inline std::string errno_text(int err)
{
    return std::strerror(err);
}

// Registers the runtime's built-in datatypes (%{errno}, %{mac}) once.
class DatatypesEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { hux_datatypes_init(); }
};

} // namespace vexalib_test
