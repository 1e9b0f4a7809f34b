// Bit sets.

#include <cstdint>
#include <gtest/gtest.h>

#include "hux/bitmap.h"
#include "hux/memory.h"

namespace
{

// Capacity is rounded up to whole 32-bit words while maxbit stays one below the requested count:
// 33 bits take two words and give maxbit 32. Zero and negative requests both give no words and
// maxbit -1.
TEST(Bitmap, AllocationSizes)
{
    const struct {
        int bits, wordcount, maxbit;
    } cases[] = {{54, 2, 53}, {32, 1, 31}, {33, 2, 32}, {1, 1, 0},
                 {64, 2, 63}, {0, 0, -1},  {-5, 0, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bits);
        hux_bitmap *b = hux_bitmap_alloc(nullptr, c.bits);
        EXPECT_EQ(b->wordcount, c.wordcount);
        EXPECT_EQ(b->maxbit, c.maxbit);
        // With a null header the allocator supplies one and flags it, so hux_bitmap_free knows to
        // release the header along with the words.
        EXPECT_NE(b->allocated, 0);
        for (int w = 0; w < b->wordcount; w++)
            EXPECT_EQ(b->words[w], 0u);
        hux_bitmap_free(b);
    }
}

TEST(Bitmap, SetClearModifyAndGet)
{
    hux_bitmap *b = hux_bitmap_alloc(nullptr, 54);
    hux_bitmap_set(b, 0);
    hux_bitmap_set(b, 31);
    hux_bitmap_set(b, 32);
    hux_bitmap_set(b, 53);
    EXPECT_EQ(b->words[0], 0x80000001u);
    // Bits 32 and 53 land in word 1 at positions 32 - 32 = 0 and 53 - 32 = 21.
    EXPECT_EQ(b->words[1], (1u << 0) | (1u << 21));
    EXPECT_EQ(hux_bitmap_get(b, 31), 1);
    EXPECT_EQ(hux_bitmap_get(b, 30), 0);
    hux_bitmap_clr(b, 31);
    EXPECT_EQ(hux_bitmap_get(b, 31), 0);
    // The value counts only as zero or nonzero: 7 sets the single bit 40, and get then reports 1.
    hux_bitmap_mod(b, 40, 7);
    EXPECT_EQ(hux_bitmap_get(b, 40), 1);
    hux_bitmap_mod(b, 40, 0);
    EXPECT_EQ(hux_bitmap_get(b, 40), 0);
    hux_bitmap_free(b);
}

TEST(Bitmap, WordSetReplacesOneWordOnly)
{
    hux_bitmap *b = hux_bitmap_alloc(nullptr, 96);
    hux_bitmap_set(b, 5);
    hux_bitmap_set(b, 70);
    hux_bitmap_word_set32(b, 1, 0xdeadbeef);
    EXPECT_EQ(b->words[0], 1u << 5);
    EXPECT_EQ(b->words[1], 0xdeadbeefu);
    // Bit 70 is 2 * 32 + 6, so it sits at position 6 of word 2 and must survive the write to word
    // 1.
    EXPECT_EQ(b->words[2], 1u << 6);
    EXPECT_EQ(hux_bitmap_get(b, 32), 1);
    // The low byte 0xef is 1110 1111 in binary, so position 4 of word 1, which is bit 36, is its
    // one clear bit.
    EXPECT_EQ(hux_bitmap_get(b, 36), 0);
    hux_bitmap_free(b);
}

TEST(Bitmap, OutOfRangeBitsAndWordsTouchNothing)
{
    // The words array is exactly two words long; the sanitizer build would
    // report any access beside it.
    hux_bitmap *b = hux_bitmap_alloc(nullptr, 54);
    b->words[0] = 0x12345678;
    b->words[1] = 0x9abcdef0;
    // Two words end at bit 63, so 64 is the first index past them; the extreme values exercise the
    // range check where index arithmetic could overflow.
    for (int bit : {-1, -32, 64, 65, 1000, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(bit);
        hux_bitmap_set(b, bit);
        hux_bitmap_clr(b, bit);
        hux_bitmap_mod(b, bit, 1);
        EXPECT_EQ(hux_bitmap_get(b, bit), 0);
    }
    for (int index : {-1, 2, 3, INT32_MAX})
        hux_bitmap_word_set32(b, index, 0xffffffff);
    EXPECT_EQ(b->words[0], 0x12345678u);
    EXPECT_EQ(b->words[1], 0x9abcdef0u);
    // Bits 54..63 are inside the array: they work as the word operations do.
    hux_bitmap_set(b, 60);
    EXPECT_EQ(hux_bitmap_get(b, 60), 1);
    hux_bitmap_free(b);

    // Null bitmaps and bitmaps without words are never dereferenced.
    hux_bitmap_set(nullptr, 1);
    EXPECT_EQ(hux_bitmap_get(nullptr, 1), 0);
    hux_bitmap_word_set32(nullptr, 0, 1);
    hux_bitmap empty = {};
    hux_bitmap_set(&empty, 0);
    EXPECT_EQ(hux_bitmap_get(&empty, 0), 0);
}

TEST(Bitmap, CallerHeaderIsClearedAndOnlyItsWordsAreFreed)
{
    hux_bitmap header;
    header.allocated = 1; // leftovers in the caller's storage
    header.maxbit = 99;
    EXPECT_EQ(hux_bitmap_alloc(&header, 40), &header);
    // The flag must be reset to 0: a leftover 1 would make hux_bitmap_free try to release this
    // stack object.
    EXPECT_EQ(header.allocated, 0);
    EXPECT_EQ(header.wordcount, 2);
    EXPECT_EQ(header.maxbit, 39);
    hux_bitmap_set(&header, 39);
    hux_bitmap_free(&header); // frees the words, not the header on the stack
    EXPECT_EQ(header.words, nullptr);
    hux_bitmap_free(nullptr);
}

} // namespace
