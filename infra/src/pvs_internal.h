// Kind identifiers of the runtime's streams, shared by the stream sources,
// and the storage of a buffer stream. Kinds are told apart by the address of
// the identifier strings.
#ifndef HUX_SRC_PVS_INTERNAL_H
#define HUX_SRC_PVS_INTERNAL_H

#include <cstddef>

#include "hux/pvs.h"

extern "C" {
extern const char hux_pvs_file_id[];
extern const char hux_buffer_pvs_id[];
}

namespace hux::detail
{

// Room inside a buffer stream for the chunks of a typical line.
constexpr size_t buffer_inline_area = 512;

struct block;

// A buffer stream and the memory its chunks live in: each chunk record is
// followed by its text, one after another, first in the stream's own area,
// then in blocks taken from the heap when that is full. Resetting the stream
// gives the heap blocks back and starts again at the own area.
struct buffer_stream {
    hux_buffer_pvs pub;
    block *blocks; // heap blocks, newest first
    char *area;    // where the next chunk goes: own_area or a block's bytes
    size_t area_size;
    size_t area_used;
    alignas(hux_pvs_chunk) char own_area[buffer_inline_area];
};

// Prints the text a followed by the text b (b may be null), which hold no
// conversion, on a buffer stream as hux_pvs_vprintf would print them as a
// format, without the standard formatter: counts the request, and unless the
// stream is disabled appends them as one chunk. Returns false (and does
// nothing) when pvs is no buffer stream of the runtime; else true, with
// what the print returns through count.
// True for a buffer stream of the runtime (whose output function is the
// runtime's own).
bool is_buffer_stream(const hux_pvs *pvs);

bool buffer_print_text(hux_pvs *pvs, const char *a, size_t a_length, const char *b, size_t b_length,
                       int *count);

// A buffer stream in the caller's storage (for a line built on the stack):
// it has no destructor; buffer_stream_close gives its heap blocks back.
void buffer_stream_open(buffer_stream *stream);
void buffer_stream_close(buffer_stream *stream);

} // namespace hux::detail

#endif
