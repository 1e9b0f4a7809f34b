// Helpers shared by the runtime core tests.
#ifndef CORETEST_SUPPORT_H
#define CORETEST_SUPPORT_H

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "hux/memory.h"
#include "hux/pvs.h"

namespace coretest
{

// A buffer stream owned by the test.
class buffer_stream
{
  public:
    buffer_stream() : pvs_(hux_pvs_buffer_create()) {}
    ~buffer_stream() { hux_pvs_destroy(pvs_); }
    buffer_stream(const buffer_stream &) = delete;
    buffer_stream &operator=(const buffer_stream &) = delete;

    hux_pvs *get() const { return pvs_; }
    // Everything printed so far, joined.
    std::string text() const
    {
        char *joined = hux_pvs_buffer_get(pvs_);
        std::string out = joined != nullptr ? joined : "";
        hux_free(joined);
        return out;
    }
    // The printed parts, one per chunk.
    std::vector<std::string> parts() const
    {
        std::vector<std::string> out;
        while (const char *chunk = hux_pvs_buffer_iterate(pvs_, nullptr))
            out.emplace_back(chunk);
        return out;
    }

  private:
    hux_pvs *pvs_;
};

// A stream that records every format handed to it (and what the standard
// formatter makes of it), to see how the print engine cut a format.
class recording_stream
{
  public:
    struct part {
        std::string format;
        std::string text;
    };
    recording_stream()
    {
        pvs_ = {};
        pvs_.description = "{recording}";
        pvs_.vprintf = record;
        pvs_.enabled = 1;
        pvs_.object.cookie = this;
    }
    recording_stream(const recording_stream &) = delete;
    recording_stream &operator=(const recording_stream &) = delete;

    hux_pvs *get() { return &pvs_; }
    const std::vector<part> &parts() const { return parts_; }

  private:
    static int record(hux_pvs *pvs, const char *format, va_list args)
    {
        auto *self = static_cast<recording_stream *>(pvs->object.cookie);
        char text[256] = {};
        int n = std::vsnprintf(text, sizeof(text), format, args);
        self->parts_.push_back({format, text});
        return n;
    }
    hux_pvs pvs_;
    std::vector<part> parts_;
};

// Takes ownership of a runtime string.
inline std::string take(char *text)
{
    std::string out = text != nullptr ? text : "<null>";
    hux_free(text);
    return out;
}

} // namespace coretest

#endif
