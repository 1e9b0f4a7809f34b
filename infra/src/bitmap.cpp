// Bit sets: allocation and release (the bit operations are inline).

#include "hux/bitmap.h"

#include <cstddef>

#include "hux/memory.h"

// Creates and releases bit sets held in 32-bit words, under a header that the caller supplies or
// that is allocated here. The allocated field records which, so that release knows whether the
// header must be freed too.
static_assert(offsetof(hux_bitmap, wordcount) == 0);
static_assert(offsetof(hux_bitmap, words) == 8);
static_assert(offsetof(hux_bitmap, maxbit) == 16);
static_assert(offsetof(hux_bitmap, allocated) == 20);
static_assert(sizeof(hux_bitmap) == 24);

extern "C" {

// A header passed in is cleared without releasing its old words, so free it before using it again.
HUX_API hux_bitmap *hux_bitmap_alloc(hux_bitmap *bitmap, int bits)
{
    if (bits < 0)
        bits = 0;
    if (bitmap == nullptr) {
        bitmap = static_cast<hux_bitmap *>(hux_zmalloc(sizeof(hux_bitmap)));
        bitmap->allocated = 1;
    } else {
        *bitmap = {};
    }
    // Rounds up to whole words: 33 bits give 1 + 1 = 2 words, 64 bits give 2.
    bitmap->wordcount = bits / 32 + (bits % 32 != 0 ? 1 : 0);
    bitmap->words = static_cast<uint32_t *>(
        hux_zmalloc(sizeof(uint32_t) * static_cast<size_t>(bitmap->wordcount)));
    bitmap->maxbit = bits - 1;
    return bitmap;
}

HUX_API void hux_bitmap_free(hux_bitmap *bitmap)
{
    if (bitmap == nullptr)
        return;
    hux_free(bitmap->words);
    if (bitmap->allocated) {
        hux_free(bitmap);
        return;
    }
    // The caller's header outlives this call and must not keep the freed pointer.
    bitmap->words = nullptr;
    bitmap->wordcount = 0;
}

} // extern "C"
