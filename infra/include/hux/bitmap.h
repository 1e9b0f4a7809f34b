/*
 * Bit sets (hux_bitmap): bit b is bit b%32 of word b/32, least significant
 * first. The header may live in the caller's storage or be allocated by
 * hux_bitmap_alloc. The inline operations never touch memory outside the words
 * array: a bit or word outside it reads as 0 and is not written.
 */
#ifndef HUX_BITMAP_H
#define HUX_BITMAP_H

#include <stddef.h>
#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

typedef struct hux_bitmap {
    int32_t wordcount; /* 32-bit words: bits / 32, plus one for a remainder */
    uint32_t *words;   /* zero-filled, owned by the bitmap */
    int32_t maxbit;    /* highest valid bit number: bits - 1 */
    int32_t allocated; /* the header itself was allocated by hux_bitmap_alloc */
} hux_bitmap;

/* Null bitmap: allocates the header (allocated set); else clears the given
 * header. Then allocates zeroed words for bits bits. Returns the header. */
HUX_API hux_bitmap *hux_bitmap_alloc(hux_bitmap *bitmap, int bits);
/* Frees the words, and the header when hux_bitmap_alloc allocated it. */
HUX_API void hux_bitmap_free(hux_bitmap *bitmap);

static inline uint32_t *hux_bitmap_word_at(const hux_bitmap *bitmap, int bit)
{
    if (bitmap == NULL || bitmap->words == NULL || bit < 0 || bit / 32 >= bitmap->wordcount)
        return NULL;
    return &bitmap->words[bit / 32];
}

static inline int hux_bitmap_get(const hux_bitmap *bitmap, int bit)
{
    const uint32_t *word = hux_bitmap_word_at(bitmap, bit);
    return word != NULL && ((*word >> (bit % 32)) & 1u) ? 1 : 0;
}

static inline void hux_bitmap_set(hux_bitmap *bitmap, int bit)
{
    uint32_t *word = hux_bitmap_word_at(bitmap, bit);
    if (word != NULL)
        *word |= 1u << (bit % 32);
}

static inline void hux_bitmap_clr(hux_bitmap *bitmap, int bit)
{
    uint32_t *word = hux_bitmap_word_at(bitmap, bit);
    if (word != NULL)
        *word &= ~(1u << (bit % 32));
}

static inline void hux_bitmap_mod(hux_bitmap *bitmap, int bit, int value)
{
    if (value)
        hux_bitmap_set(bitmap, bit);
    else
        hux_bitmap_clr(bitmap, bit);
}

/* Replaces word index (bits 32*index .. 32*index+31). */
static inline void hux_bitmap_word_set32(hux_bitmap *bitmap, int index, uint32_t value)
{
    if (bitmap != NULL && bitmap->words != NULL && index >= 0 && index < bitmap->wordcount)
        bitmap->words[index] = value;
}

HUX_END_DECLS

#endif
