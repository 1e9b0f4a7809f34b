// In-memory buffer streams: every printed part becomes one chunk.
//
// A chunk record and its text are carved from the stream's memory (its own
// area, then heap blocks), so that printing a line that fits the own area
// allocates nothing, and a reset stream is reused without allocating.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "hux/memory.h"
#include "hux/pvs.h"
#include "pvs_internal.h"

static_assert(offsetof(hux_pvs_chunk, next) == 0);
static_assert(offsetof(hux_pvs_chunk, text) == 8);
static_assert(offsetof(hux_pvs_chunk, size) == 16);
static_assert(offsetof(hux_buffer_pvs, pvs) == 0);
static_assert(offsetof(hux_buffer_pvs, first) == 64);
static_assert(offsetof(hux_buffer_pvs, last) == 72);
static_assert(offsetof(hux_buffer_pvs, cursor) == 80);
static_assert(offsetof(hux_buffer_pvs, size) == 88);
static_assert(offsetof(hux::detail::buffer_stream, pub) == 0);

extern "C" {
constinit const char hux_buffer_pvs_id[] = "hux_buffer_pvs";
}

namespace hux::detail
{

// A heap block of chunk memory; its bytes follow the header.
struct block {
    block *next;
    size_t size;
};

} // namespace hux::detail

namespace
{

using hux::detail::block;
using hux::detail::buffer_stream;

constexpr size_t chunk_align = alignof(hux_pvs_chunk);
constexpr size_t block_header = (sizeof(block) + chunk_align - 1) / chunk_align * chunk_align;
// Blocks double in size up to this, and are larger only for a larger part.
constexpr size_t block_growth_limit = size_t{1} << 20;

// Cursor value after the last chunk of an iteration pass; never a real chunk.
constinit hux_pvs_chunk end_marker = {nullptr, nullptr, 0};

buffer_stream *as_buffer(hux_pvs *pvs)
{
    if (pvs == nullptr || pvs->object.id != hux_buffer_pvs_id)
        return nullptr;
    return reinterpret_cast<buffer_stream *>(pvs);
}

size_t aligned_offset(size_t offset)
{
    return (offset + chunk_align - 1) / chunk_align * chunk_align;
}

// Room for the text of the next chunk in the current area (0 when not even
// its record fits).
size_t text_room(const buffer_stream *b)
{
    const size_t at = aligned_offset(b->area_used) + sizeof(hux_pvs_chunk);
    return at < b->area_size ? b->area_size - at : 0;
}

// Makes a new current area that holds a chunk with `text_size` bytes of text.
void grow(buffer_stream *b, size_t text_size)
{
    size_t size = b->area_size * 2;
    if (size > block_growth_limit)
        size = block_growth_limit;
    const size_t needed = sizeof(hux_pvs_chunk) + text_size;
    if (size < needed)
        size = needed;
    auto *fresh = static_cast<block *>(hux_malloc(block_header + size));
    fresh->next = b->blocks;
    fresh->size = size;
    b->blocks = fresh;
    b->area = reinterpret_cast<char *>(fresh) + block_header;
    b->area_size = size;
    b->area_used = 0;
}

// Appends a chunk whose text (length characters and the NUL) has been
// written where text_room said.
void append_chunk(buffer_stream *b, int length)
{
    const size_t at = aligned_offset(b->area_used);
    auto *chunk = new (b->area + at) hux_pvs_chunk;
    chunk->next = nullptr;
    chunk->text = b->area + at + sizeof(hux_pvs_chunk);
    chunk->size = length + 1;
    b->area_used = at + sizeof(hux_pvs_chunk) + static_cast<size_t>(length) + 1;
    hux_buffer_pvs &pub = b->pub;
    if (pub.first == nullptr) {
        pub.first = chunk;
        pub.last = chunk;
        pub.cursor = chunk;
    } else {
        pub.last->next = chunk;
        pub.last = chunk;
    }
    pub.size += length;
}

char *next_text(buffer_stream *b)
{
    return b->area + aligned_offset(b->area_used) + sizeof(hux_pvs_chunk);
}

// Formats straight into the stream's memory; only a part that does not fit
// the room left is measured first and formatted again into a new block.
int buffer_vprintf(hux_pvs *pvs, const char *format, va_list args)
{
    buffer_stream *b = as_buffer(pvs);
    const size_t room = text_room(b);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(room > 0 ? next_text(b) : nullptr, room, format, copy);
    va_end(copy);
    if (length <= 0)
        return length;
    if (static_cast<size_t>(length) >= room) {
        grow(b, static_cast<size_t>(length) + 1);
        std::vsnprintf(next_text(b), static_cast<size_t>(length) + 1, format, args);
    }
    append_chunk(b, length);
    return length + 1;
}

void release_blocks(buffer_stream *b)
{
    for (block *blk = b->blocks; blk != nullptr;) {
        block *next = blk->next;
        hux_free(blk);
        blk = next;
    }
    b->blocks = nullptr;
    b->area = b->own_area;
    b->area_size = sizeof(b->own_area);
    b->area_used = 0;
}

void set_up_stream(buffer_stream *b)
{
    b->pub.pvs.description = "{buffer}";
    b->pub.pvs.vprintf = buffer_vprintf;
    b->pub.pvs.enabled = 1;
    b->area = b->own_area;
    b->area_size = sizeof(b->own_area);
}

void buffer_destroy(void *object)
{
    auto *pvs = static_cast<hux_pvs *>(object);
    hux_pvs_buffer_reset(pvs);
    hux_free(pvs);
}

} // namespace

namespace hux::detail
{

void buffer_stream_open(buffer_stream *stream)
{
    std::memset(static_cast<void *>(stream), 0, offsetof(buffer_stream, own_area));
    stream->pub.pvs.object.id = hux_buffer_pvs_id;
    stream->pub.pvs.object.subtype = HUX_PVS_SUBTYPE_NONE;
    set_up_stream(stream);
}

bool is_buffer_stream(const hux_pvs *pvs)
{
    return pvs != nullptr && pvs->object.id == hux_buffer_pvs_id && pvs->vprintf == buffer_vprintf;
}

bool buffer_print_text(hux_pvs *pvs, const char *a, size_t a_length, const char *b, size_t b_length,
                       int *count)
{
    const size_t length = a_length + b_length;
    if (!is_buffer_stream(pvs) || length >= INT32_MAX)
        return false;
    buffer_stream *stream = as_buffer(pvs);
    // A buffer stream belongs to one thread at a time: no locked increment.
    __atomic_store_n(&pvs->counter, __atomic_load_n(&pvs->counter, __ATOMIC_RELAXED) + 1,
                     __ATOMIC_RELAXED);
    if (!pvs->enabled || length == 0) {
        *count = 0;
        return true;
    }
    if (length >= text_room(stream))
        grow(stream, length + 1);
    char *text = next_text(stream);
    std::memcpy(text, a, a_length);
    if (b_length > 0)
        std::memcpy(text + a_length, b, b_length);
    text[length] = '\0';
    append_chunk(stream, static_cast<int>(length));
    *count = static_cast<int>(length) + 1;
    return true;
}

void buffer_stream_close(buffer_stream *stream)
{
    hux_pvs_buffer_reset(&stream->pub.pvs);
}

} // namespace hux::detail

extern "C" {

HUX_API hux_pvs *hux_pvs_buffer_create(void)
{
    auto *b = static_cast<buffer_stream *>(hux_object_create(
        sizeof(buffer_stream), hux_buffer_pvs_id, HUX_PVS_SUBTYPE_NONE, nullptr, buffer_destroy));
    set_up_stream(b);
    return &b->pub.pvs;
}

HUX_API int hux_pvs_buffer_size(hux_pvs *pvs)
{
    buffer_stream *b = as_buffer(pvs);
    return b == nullptr ? -1 : b->pub.size;
}

HUX_API char *hux_pvs_buffer_iterate(hux_pvs *pvs, int *chunk_size)
{
    buffer_stream *b = as_buffer(pvs);
    if (b == nullptr)
        return nullptr;
    hux_buffer_pvs &pub = b->pub;
    if (pub.cursor == nullptr || pub.cursor == &end_marker) {
        pub.cursor = pub.first;
        return nullptr;
    }
    hux_pvs_chunk *chunk = pub.cursor;
    if (chunk_size != nullptr)
        *chunk_size = chunk->size;
    pub.cursor = chunk->next != nullptr ? chunk->next : &end_marker;
    return chunk->text;
}

HUX_API char *hux_pvs_buffer_get(hux_pvs *pvs)
{
    buffer_stream *b = as_buffer(pvs);
    if (b == nullptr || b->pub.size <= 0)
        return nullptr;
    const auto total = static_cast<size_t>(b->pub.size);
    auto *joined = static_cast<char *>(hux_zmalloc(total + 1));
    size_t used = 0;
    int chunk_size = 0;
    const char *text;
    while ((text = hux_pvs_buffer_iterate(pvs, &chunk_size)) != nullptr) {
        size_t length = chunk_size > 0 ? static_cast<size_t>(chunk_size) - 1 : 0;
        // Chunks hold exactly size characters together; never write past them.
        if (length > total - used)
            length = total - used;
        std::memcpy(joined + used, text, length);
        used += length;
    }
    return joined;
}

HUX_API void hux_pvs_buffer_reset(hux_pvs *pvs)
{
    buffer_stream *b = as_buffer(pvs);
    if (b == nullptr)
        return;
    release_blocks(b);
    b->pub.first = nullptr;
    b->pub.last = nullptr;
    b->pub.cursor = nullptr;
    b->pub.size = 0;
}

} // extern "C"
