// Redirects a module's log object into memory for the life of the capture:
// no time stamp, every flag on, each line kept with its flag. The log's
// settings come back when the capture ends.
#pragma once

#include "hux/log.h"

#include <string>
#include <vector>

namespace vexa_test
{

class LogCapture
{
  public:
    struct Line {
        int flag;
        std::string text;
    };

    explicit LogCapture(hux_log &log) : log_(log), saved_(log)
    {
        log_.options = 0;
        log_.common_flags = 0x3FFFFu;
        log_.logf = &LogCapture::sink;
        log_.logf_cookie = this;
    }
    ~LogCapture()
    {
        log_.options = saved_.options;
        log_.common_flags = saved_.common_flags;
        log_.logf = saved_.logf;
        log_.logf_cookie = saved_.logf_cookie;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<Line> &lines() const { return lines_; }
    void clear() { lines_.clear(); }
    std::string text() const
    {
        std::string all;
        for (const Line &l : lines_) {
            all += l.text;
        }
        return all;
    }
    // The first line holding the text, or null.
    const Line *find(const std::string &needle) const
    {
        for (const Line &l : lines_) {
            if (l.text.find(needle) != std::string::npos) {
                return &l;
            }
        }
        return nullptr;
    }

  private:
    static void sink(void *cookie, int flag, const char *line)
    {
        static_cast<LogCapture *>(cookie)->lines_.push_back({flag, line});
    }

    hux_log &log_;
    hux_log saved_;
    std::vector<Line> lines_;
};

} // namespace vexa_test
