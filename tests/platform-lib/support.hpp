// Helpers of the support-library tests: capture of the library's log lines,
// capture of stream output, descriptor accounting.
#pragma once

#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hux/datatypes.h"
#include "hux/log.h"
#include "hux/pvs.h"
#include "vexa/vexalib.h"

namespace vexalib_test
{

// Redirects the vexalib log object into memory for the life of the object:
// no time stamp, every flag on, each line kept with its flag.
class LogCapture
{
  public:
    struct Line {
        int flag;
        std::string text;
    };

    LogCapture()
    {
        hux_log &log = __hux_log_vexalib__;
        saved_options_ = log.options;
        saved_flags_ = log.common_flags;
        saved_logf_ = log.logf;
        saved_cookie_ = log.logf_cookie;
        log.options = 0;
        log.common_flags = 0x3FFFFu;
        log.logf = &LogCapture::sink;
        log.logf_cookie = this;
    }
    ~LogCapture()
    {
        hux_log &log = __hux_log_vexalib__;
        log.options = saved_options_;
        log.common_flags = saved_flags_;
        log.logf = saved_logf_;
        log.logf_cookie = saved_cookie_;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<Line> &lines() const { return lines_; }
    void clear() { lines_.clear(); }
    std::string text() const
    {
        std::string all;
        for (const Line &l : lines_)
            all += l.text;
        return all;
    }
    // The first line holding the text, or null.
    const Line *find(const std::string &needle) const
    {
        for (const Line &l : lines_)
            if (l.text.find(needle) != std::string::npos)
                return &l;
        return nullptr;
    }

  private:
    static void sink(void *cookie, int flag, const char *line)
    {
        static_cast<LogCapture *>(cookie)->lines_.push_back({flag, line});
    }

    std::vector<Line> lines_;
    uint32_t saved_options_;
    uint32_t saved_flags_;
    hux_log_f saved_logf_;
    void *saved_cookie_;
};

// A buffer stream; text() joins what was printed into it.
class BufferStream
{
  public:
    BufferStream() : pvs_(hux_pvs_buffer_create()) {}
    ~BufferStream() { hux_pvs_destroy(pvs_); }
    BufferStream(const BufferStream &) = delete;
    BufferStream &operator=(const BufferStream &) = delete;
    hux_pvs *get() const { return pvs_; }
    std::string text() const
    {
        char *s = hux_pvs_buffer_get(pvs_);
        std::string out = s != nullptr ? s : "";
        hux_free(s);
        return out;
    }

  private:
    hux_pvs *pvs_;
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
