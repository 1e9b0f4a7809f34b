// Helpers shared by the runtime-extension tests.
#ifndef INFRA_EXT_TEST_UTIL_H
#define INFRA_EXT_TEST_UTIL_H

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "hux/builtin_datatypes.h"
#include "hux/runtime_init.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "hux/pvs.h"
#include "vexa_test/buffer_stream.hpp"
#include "vexa_test/temp_dir.hpp"

namespace ext_test
{

using vexa_test::BufferStream;

// hux_printf into a string.
inline std::string format(const char *fmt, ...)
{
    BufferStream out;
    va_list ap;
    va_start(ap, fmt);
    hux_vprintf(out.get(), fmt, ap);
    va_end(ap);
    return out.text();
}

// Registers the built-in datatypes (and the stdio lock) for every test of a
// suite that derives from it; the registry is emptied again afterwards.
class RuntimeTest : public ::testing::Test
{
  protected:
    void SetUp() override { __hux_module_init__(); }
    void TearDown() override { __hux_module_denit__(); }
};

using vexa_test::TempDir;

inline bool file_exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A debug log line: "%FT%T" local time, a point, six digits of microseconds
// and a blank, then the rest (flag name and message), stored through rest.
inline bool is_debug_line(const std::string &line, std::string *rest = nullptr)
{
    static const char shape[] = "dddd-dd-ddTdd:dd:dd.dddddd ";
    const size_t n = sizeof shape - 1;
    if (line.size() <= n) {
        return false;
    }
    for (size_t i = 0; i < n; i++) {
        const bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == 'd' ? !digit : line[i] != shape[i]) {
            return false;
        }
    }
    if (rest != nullptr) {
        *rest = line.substr(n);
    }
    return true;
}

// Sends a standard stream (1 or 2) into a file while it lives.
class StreamCapture
{
  public:
    StreamCapture(int fd, const std::string &path) : fd_(fd)
    {
        fflush(fd == 1 ? stdout : stderr);
        saved_ = dup(fd);
        FILE *f = fopen(path.c_str(), "w");
        dup2(fileno(f), fd);
        fclose(f);
        path_ = path;
    }
    ~StreamCapture() { restore(); }
    StreamCapture(const StreamCapture &) = delete;
    StreamCapture &operator=(const StreamCapture &) = delete;
    std::string finish()
    {
        restore();
        return read_file(path_);
    }

  private:
    void restore()
    {
        if (saved_ >= 0) {
            fflush(fd_ == 1 ? stdout : stderr);
            dup2(saved_, fd_);
            close(saved_);
            saved_ = -1;
        }
    }
    int fd_;
    int saved_ = -1;
    std::string path_;
};

} // namespace ext_test

#endif
