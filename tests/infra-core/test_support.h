// Helpers shared by the runtime core tests.
#ifndef CORETEST_SUPPORT_H
#define CORETEST_SUPPORT_H

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "hux/memory.h"
#include "hux/pvs.h"
#include "vexa_test/buffer_stream.hpp"

namespace coretest
{

// A buffer stream owned by the test.
using buffer_stream = vexa_test::BufferStream;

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
