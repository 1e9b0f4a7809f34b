// A buffer stream of the runtime owned by a test: what was printed on it, as
// one text or as the parts the print engine handed over one by one.
#pragma once

#include "hux/memory.h"
#include "hux/pvs.h"

#include <string>
#include <vector>

namespace vexa_test
{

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
        char *joined = hux_pvs_buffer_get(pvs_);
        std::string out = joined != nullptr ? joined : "";
        hux_free(joined);
        return out;
    }
    // One entry per chunk, in order.
    std::vector<std::string> parts() const
    {
        std::vector<std::string> out;
        while (const char *chunk = hux_pvs_buffer_iterate(pvs_, nullptr)) {
            out.emplace_back(chunk);
        }
        return out;
    }
    void clear() { hux_pvs_buffer_reset(pvs_); }

  private:
    hux_pvs *pvs_;
};

} // namespace vexa_test
