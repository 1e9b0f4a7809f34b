// Memory wrappers, small string operations, objects and the fatal exit.

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "hux/memory.h"
#include "hux/object.h"

namespace
{

// These tests check the allocation wrappers, the bounded string copy, objects with a common header
// and the fatal exit. Blocks from the wrappers are given back with hux_free, and an object is
// released by its own destructor. The tests that end the process run as death tests, which do this
// in a child process and match its error output.
TEST(Memory, ZeroSizeAllocationsAreNoFailure)
{
    // A zero-size request may return null by the C standard, so a null result alone must not be
    // taken as out of memory here.
    void *a = hux_malloc(0);
    void *b = hux_zmalloc(0);
    void *c = hux_realloc(nullptr, 0);
    hux_free(a);
    hux_free(b);
    hux_free(c);
    hux_free(nullptr);
    SUCCEED() << "the process is still running";
}

TEST(Memory, ZmallocIsZeroFilledAndReallocKeepsContents)
{
    auto *block = static_cast<unsigned char *>(hux_zmalloc(64));
    for (int i = 0; i < 64; i++)
        ASSERT_EQ(block[i], 0) << i;
    // Seven bytes include the terminator, so the block can be compared as a string after it has
    // grown.
    std::memcpy(block, "abcdef", 7);
    // The block may move, so the old pointer is replaced by the result.
    block = static_cast<unsigned char *>(hux_realloc(block, 4096));
    EXPECT_STREQ(reinterpret_cast<char *>(block), "abcdef");
    hux_free(block);
}

TEST(Memory, MemndupAllocatesTheLargerSizeAndCopiesLen)
{
    const char src[] = "xyzw";
    // Three bytes are copied into a block of eight. Only those three are compared; nothing is
    // assumed about the rest.
    auto *copy = static_cast<char *>(hux_memndup(src, 3, 8));
    EXPECT_EQ(std::memcmp(copy, "xyz", 3), 0);
    copy[7] = 'q'; // all 8 bytes belong to the block
    hux_free(copy);

    auto *same = static_cast<char *>(hux_memdup(src, sizeof(src)));
    EXPECT_STREQ(same, "xyzw");
    hux_free(same);

    // The block gets the larger of 5 and 2 bytes, so the full text with its terminator fits.
    auto *longer = static_cast<char *>(hux_memndup(src, 5, 2)); // len wins
    EXPECT_STREQ(longer, "xyzw");
    hux_free(longer);
}

TEST(Memory, StrdupCopies)
{
    char *copy = hux_strdup("switch");
    EXPECT_STREQ(copy, "switch");
    hux_free(copy);
    copy = hux_strdup("");
    EXPECT_STREQ(copy, "");
    hux_free(copy);
}

TEST(Memory, StrlcpyCutsPadsAndReportsTheSourceLength)
{
    char dst[8];
    std::memset(dst, 'X', sizeof(dst));
    // Size 4 leaves room for "six" and the terminator. The result is the full source length 6, so
    // a result not below the size tells the caller that the text was cut.
    EXPECT_EQ(hux_strlcpy(dst, "sixchr", 4), 6u);
    EXPECT_EQ(std::memcmp(dst, "six\0", 4), 0);
    EXPECT_EQ(dst[4], 'X') << "nothing beyond size bytes is written";

    std::memset(dst, 'X', sizeof(dst));
    // Two characters are copied and the bytes 2 to 7 are set to zero, so none of the old 'X'
    // filling is left.
    EXPECT_EQ(hux_strlcpy(dst, "ab", 8), 2u);
    for (int i = 2; i < 8; i++)
        EXPECT_EQ(dst[i], '\0') << "padded like strncpy at " << i;

    dst[0] = 'X';
    EXPECT_EQ(hux_strlcpy(dst, "abc", 0), 3u);
    EXPECT_EQ(dst[0], 'X') << "size 0 writes nothing";
}

struct probe_object {
    // Must stay the first member, because the object is created and destroyed through a pointer to
    // its start.
    hux_object header;
    int payload;
};
int destroyed = 0;
// The destructor owns the whole block: it has to free the memory as well, since hux_object_destroy
// leaves that to it.
void probe_destroy(void *object)
{
    destroyed++;
    hux_free(object);
}

TEST(Object, CreateFillsTheHeaderAndDestroyCallsTheDestructor)
{
    static const char kind[] = "probe";
    int cookie = 0;
    auto *object = static_cast<probe_object *>(
        hux_object_create(sizeof(probe_object), kind, 7, &cookie, probe_destroy));
    // Compares pointers and not text. The id is the address of kind, so a different array with the
    // same letters would not match.
    EXPECT_EQ(object->header.id, kind);
    EXPECT_EQ(object->header.subtype, 7);
    EXPECT_EQ(object->header.cookie, &cookie);
    EXPECT_EQ(object->payload, 0) << "zero-filled";
    destroyed = 0;
    hux_object_destroy(object);
    EXPECT_EQ(destroyed, 1);

    // A size below the header still yields a whole header; no destructor:
    // destroy does nothing (the test frees the block itself).
    auto *bare = static_cast<hux_object *>(hux_object_create(1, kind, 0, nullptr, nullptr));
    hux_object_destroy(bare);
    hux_object_destroy(nullptr);
    // Still 1 from the first object: neither the object without destructor nor the null pointer
    // ran one.
    EXPECT_EQ(destroyed, 1);
    hux_free(bare);
}

using MemoryDeathTest = ::testing::Test;

// The message is expected twice, once as log line with the source position and once plain. The
// pattern is a regular expression, so brackets are escaped and the line number is left open.
TEST_F(MemoryDeathTest, DieLogsWithTheSourcePositionPrintsAndAborts)
{
    // The fatal log line carries " [file:line]"; then the plain message.
    EXPECT_DEATH(HUX_DIE("semaphore %s broken (%d)", "lock", 7),
                 "semaphore lock broken \\(7\\) \\[memory_test\\.cpp:[0-9]+\\]\n"
                 "semaphore lock broken \\(7\\)\n");
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Left out under the address and thread sanitizers, which replace the allocator and handle
// oversized requests in their own way. SIZE_MAX / 2 is more than any real allocator can supply,
// and each wrapper then ends the process instead of returning null.
TEST_F(MemoryDeathTest, AllocationFailureIsFatal)
{
    EXPECT_DEATH(hux_malloc(SIZE_MAX / 2), "memory allocation failed \\[memory\\.cpp:[0-9]+\\]");
    EXPECT_DEATH(hux_zmalloc(SIZE_MAX / 2), "memory allocation failed");
    EXPECT_DEATH(hux_realloc(nullptr, SIZE_MAX / 2), "memory allocation failed");
}
#endif

} // namespace
