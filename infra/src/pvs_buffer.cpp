// In-memory buffer streams: every printed part becomes one chunk.

#include <cstddef>
#include <cstdio>
#include <cstring>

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

extern "C" {
constinit const char hux_buffer_pvs_id__[] = "hux_buffer_pvs";
}

namespace
{

// Cursor value after the last chunk of an iteration pass; never a real chunk.
constinit hux_pvs_chunk end_marker__ = {nullptr, nullptr, 0};

hux_buffer_pvs *as_buffer__(hux_pvs *pvs)
{
    if (pvs == nullptr || pvs->object.id != hux_buffer_pvs_id__)
        return nullptr;
    return reinterpret_cast<hux_buffer_pvs *>(pvs);
}

int buffer_vprintf__(hux_pvs *pvs, const char *format, va_list args)
{
    hux_buffer_pvs *buffer = as_buffer__(pvs);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return length;

    auto *text = static_cast<char *>(hux_zmalloc(static_cast<size_t>(length) + 1));
    std::vsnprintf(text, static_cast<size_t>(length) + 1, format, args);
    auto *chunk = static_cast<hux_pvs_chunk *>(hux_zmalloc(sizeof(hux_pvs_chunk)));
    chunk->text = text;
    chunk->size = length + 1;
    if (buffer->first == nullptr) {
        buffer->first = chunk;
        buffer->last = chunk;
        buffer->cursor = chunk;
    } else {
        buffer->last->next = chunk;
        buffer->last = chunk;
    }
    buffer->size += length;
    return length + 1;
}

void buffer_destroy__(void *object)
{
    auto *pvs = static_cast<hux_pvs *>(object);
    hux_pvs_buffer_reset(pvs);
    hux_free(pvs);
}

} // namespace

extern "C" {

HUX_API hux_pvs *hux_pvs_buffer_create(void)
{
    auto *buffer = static_cast<hux_buffer_pvs *>(
        hux_object_create(sizeof(hux_buffer_pvs), hux_buffer_pvs_id__, HUX_PVS_SUBTYPE_NONE,
                          nullptr, buffer_destroy__));
    buffer->pvs.description = "{buffer}";
    buffer->pvs.vprintf = buffer_vprintf__;
    buffer->pvs.enabled = 1;
    return &buffer->pvs;
}

HUX_API int hux_pvs_buffer_size(hux_pvs *pvs)
{
    hux_buffer_pvs *buffer = as_buffer__(pvs);
    return buffer == nullptr ? -1 : buffer->size;
}

HUX_API char *hux_pvs_buffer_iterate(hux_pvs *pvs, int *chunk_size)
{
    hux_buffer_pvs *buffer = as_buffer__(pvs);
    if (buffer == nullptr)
        return nullptr;
    if (buffer->cursor == nullptr || buffer->cursor == &end_marker__) {
        buffer->cursor = buffer->first;
        return nullptr;
    }
    hux_pvs_chunk *chunk = buffer->cursor;
    if (chunk_size != nullptr)
        *chunk_size = chunk->size;
    buffer->cursor = chunk->next != nullptr ? chunk->next : &end_marker__;
    return chunk->text;
}

HUX_API char *hux_pvs_buffer_get(hux_pvs *pvs)
{
    hux_buffer_pvs *buffer = as_buffer__(pvs);
    if (buffer == nullptr || buffer->size <= 0)
        return nullptr;
    auto *joined = static_cast<char *>(hux_zmalloc(static_cast<size_t>(buffer->size) + 1));
    size_t used = 0;
    int chunk_size = 0;
    const char *text;
    while ((text = hux_pvs_buffer_iterate(pvs, &chunk_size)) != nullptr) {
        size_t length = chunk_size > 0 ? static_cast<size_t>(chunk_size) - 1 : 0;
        // Chunks hold exactly size characters together; never write past them.
        if (length > static_cast<size_t>(buffer->size) - used)
            length = static_cast<size_t>(buffer->size) - used;
        std::memcpy(joined + used, text, length);
        used += length;
    }
    return joined;
}

HUX_API void hux_pvs_buffer_reset(hux_pvs *pvs)
{
    hux_buffer_pvs *buffer = as_buffer__(pvs);
    if (buffer == nullptr)
        return;
    hux_pvs_chunk *chunk = buffer->first;
    while (chunk != nullptr) {
        hux_pvs_chunk *next = chunk->next;
        hux_free(chunk->text);
        hux_free(chunk);
        chunk = next;
    }
    buffer->first = nullptr;
    buffer->last = nullptr;
    buffer->cursor = nullptr;
    buffer->size = 0;
}

} // extern "C"
