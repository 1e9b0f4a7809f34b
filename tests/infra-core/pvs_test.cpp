// Output streams: built-in, file and buffer streams.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "hux/pvs.h"
#include "test_support.h"

namespace
{

using coretest::buffer_stream;

// The process id keeps test runs at the same time from sharing a file, and the tag separates the
// tests within one run.
std::string temp_path(const char *tag)
{
    return ::testing::TempDir() + "infra_core_" + tag + "_" + std::to_string(getpid());
}

// A file that cannot be opened gives an empty string, so a comparison with expected text fails
// instead of crashing.
std::string slurp(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(Pvs, BuiltinStreams)
{
    struct row {
        hux_pvs *pvs;
        int subtype;
        const char *description;
    } rows[] = {{hux_pvs_stdout, 1, "{stdout}"},
                {hux_pvs_stderr, 2, "{stderr}"},
                {hux_pvs_none, 0, "{none}"}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.description);
        ASSERT_NE(r.pvs, nullptr);
        // The subtype tells the streams of one kind apart; the kind itself is the object id,
        // compared after the loop.
        EXPECT_EQ(r.pvs->object.subtype, r.subtype);
        EXPECT_STREQ(hux_pvs_desc_get(r.pvs), r.description);
        // Without a destructor hux_pvs_destroy leaves these shared streams alone, and the checks
        // after the loop go on using them.
        EXPECT_EQ(r.pvs->object.destructor, nullptr);
        EXPECT_NE(r.pvs->enabled, 0);
        // The value -1 means that the stream has no buffer at all, as opposed to 0 for a buffer
        // that is empty.
        EXPECT_EQ(hux_pvs_buffer_size(r.pvs), -1);
        EXPECT_EQ(hux_pvs_buffer_get(r.pvs), nullptr);
        EXPECT_EQ(hux_pvs_buffer_iterate(r.pvs, nullptr), nullptr);
        hux_pvs_buffer_reset(r.pvs); // nothing happens
        hux_pvs_destroy(r.pvs);      // nothing happens either
    }
    EXPECT_EQ(hux_pvs_stdout->object.id, hux_pvs_stderr->object.id) << "one kind";
    EXPECT_EQ(hux_pvs_isatty(hux_pvs_none), -1);
    // Whether standard error is a terminal depends on how the tests are started, so the expected
    // value comes from the system call.
    EXPECT_EQ(hux_pvs_isatty(hux_pvs_stderr), isatty(2) ? 1 : 0);
    // The dropped text is not counted, though the stream is enabled.
    EXPECT_EQ(hux_pvs_printf(hux_pvs_none, "%s", "dropped"), 0);
}

TEST(Pvs, StdoutWritesToTheProcessStandardOutput)
{
    ::testing::internal::CaptureStdout();
    int count = hux_pvs_printf(hux_pvs_stdout, "port %d up\n", 12);
    // This call also ends the capture, so it comes before the checks. The 11 characters include
    // the newline.
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "port 12 up\n");
    EXPECT_EQ(count, 11);
}

TEST(Pvs, NullStreamOperations)
{
    // Each operation takes a null stream: those with a result return their "nothing" value, and
    // the last two simply return.
    EXPECT_EQ(hux_pvs_printf(nullptr, "x"), 0);
    EXPECT_EQ(hux_pvs_enable(nullptr, 1), -1);
    EXPECT_EQ(hux_pvs_isatty(nullptr), -1);
    EXPECT_STREQ(hux_pvs_desc_get(nullptr), "NULL");
    EXPECT_EQ(hux_pvs_buffer_size(nullptr), -1);
    EXPECT_EQ(hux_pvs_buffer_get(nullptr), nullptr);
    EXPECT_EQ(hux_pvs_buffer_iterate(nullptr, nullptr), nullptr);
    hux_pvs_buffer_reset(nullptr);
    hux_pvs_destroy(nullptr);
}

TEST(Pvs, FileStreamWritesOwnsAndDescribesItsFile)
{
    std::string path = temp_path("file");
    hux_pvs *pvs = hux_pvs_fopen(path.c_str(), "w");
    ASSERT_NE(pvs, nullptr);
    EXPECT_EQ(hux_pvs_desc_get(pvs), "file:" + path);
    // File streams share the object id of the built-in ones and differ by this subtype.
    EXPECT_EQ(pvs->object.subtype, 3);
    EXPECT_EQ(pvs->object.id, hux_pvs_stdout->object.id);
    EXPECT_EQ(hux_pvs_isatty(pvs), -1);
    EXPECT_EQ(hux_pvs_printf(pvs, "fan %d: %s\n", 3, "ok"), 10);
    // The file is read while the stream is still open, so the text must have left the stdio buffer
    // without the help of a close.
    EXPECT_EQ(slurp(path), "fan 3: ok\n") << "flushed at once";
    // Destroying the stream closes its file, which is why it comes before the removal.
    hux_pvs_destroy(pvs);
    std::remove(path.c_str());
}

TEST(Pvs, FopenFailureReturnsNothing)
{
    // The directory is missing, so the open fails whatever the mode.
    EXPECT_EQ(hux_pvs_fopen("/nonexistent-dir/x/y", "r"), nullptr);
    EXPECT_EQ(hux_pvs_fopen(nullptr, "r"), nullptr);
}

TEST(Pvs, DisabledStreamDropsOutputButCountsRequests)
{
    buffer_stream buffer;
    hux_pvs *pvs = buffer.get();
    // The 0 reports success, not the earlier state: enabling the stream again below also returns
    // 0.
    EXPECT_EQ(hux_pvs_enable(pvs, 0), 0);
    EXPECT_EQ(hux_pvs_printf(pvs, "abc"), 0);
    EXPECT_EQ(hux_pvs_printf(pvs, "%d", 5), 0);
    // Both refused prints are counted, so the counter tells how often output was asked for, not
    // how much was kept.
    EXPECT_EQ(pvs->counter, 2);
    EXPECT_EQ(hux_pvs_buffer_size(pvs), 0);
    EXPECT_EQ(hux_pvs_enable(pvs, 1), 0);
    // A buffer stream counts the terminator of each chunk: three characters plus one.
    EXPECT_EQ(hux_pvs_printf(pvs, "abc"), 4);
    EXPECT_EQ(pvs->counter, 3);
    EXPECT_EQ(buffer.text(), "abc");
}

TEST(PvsBuffer, NewBufferIsEmpty)
{
    buffer_stream buffer;
    EXPECT_STREQ(hux_pvs_desc_get(buffer.get()), "{buffer}");
    // {none} has subtype 0 as well, so the subtype alone does not identify a buffer; the id has to
    // be compared.
    EXPECT_EQ(buffer.get()->object.subtype, 0);
    EXPECT_NE(buffer.get()->object.id, hux_pvs_stdout->object.id);
    EXPECT_EQ(hux_pvs_buffer_size(buffer.get()), 0);
    EXPECT_EQ(hux_pvs_buffer_get(buffer.get()), nullptr);
    EXPECT_EQ(hux_pvs_buffer_iterate(buffer.get(), nullptr), nullptr);
    EXPECT_EQ(hux_pvs_isatty(buffer.get()), -1);
    // The extra one is only counted for a chunk that is stored, so empty output returns 0 and not
    // 1.
    EXPECT_EQ(hux_pvs_printf(buffer.get(), "%s", ""), 0) << "empty output adds no chunk";
    EXPECT_EQ(hux_pvs_buffer_get(buffer.get()), nullptr);
}

TEST(PvsBuffer, IterationStepsThroughChunksThenStartsAgain)
{
    buffer_stream buffer;
    hux_pvs *pvs = buffer.get();
    EXPECT_EQ(hux_pvs_printf(pvs, "ab"), 3);
    EXPECT_EQ(hux_pvs_printf(pvs, "%s", "cde"), 4);
    // The size leaves terminators out: 5, although the two prints returned 3 + 4.
    EXPECT_EQ(hux_pvs_buffer_size(pvs), 5);

    int size = 0;
    EXPECT_STREQ(hux_pvs_buffer_iterate(pvs, &size), "ab");
    // The size given by the iteration includes the terminator, unlike hux_pvs_buffer_size.
    EXPECT_EQ(size, 3);
    EXPECT_STREQ(hux_pvs_buffer_iterate(pvs, &size), "cde");
    EXPECT_EQ(size, 4);
    // Null marks the end of a pass and rewinds the cursor, so the next call gives the first chunk
    // again. A loop that calls once more after null would start over.
    EXPECT_EQ(hux_pvs_buffer_iterate(pvs, &size), nullptr);
    EXPECT_STREQ(hux_pvs_buffer_iterate(pvs, nullptr), "ab") << "a new pass";
    EXPECT_STREQ(hux_pvs_buffer_iterate(pvs, nullptr), "cde");
    EXPECT_EQ(hux_pvs_buffer_iterate(pvs, nullptr), nullptr);

    // The joined text is a new string that the caller frees; the chunks stay in the stream, so a
    // second call gives the same text.
    char *joined = hux_pvs_buffer_get(pvs);
    EXPECT_STREQ(joined, "abcde");
    hux_free(joined);
    joined = hux_pvs_buffer_get(pvs);
    EXPECT_STREQ(joined, "abcde") << "the cursor is back at the first chunk";
    hux_free(joined);
}

TEST(PvsBuffer, ResetEmptiesForReuse)
{
    buffer_stream buffer;
    hux_pvs *pvs = buffer.get();
    hux_pvs_printf(pvs, "one");
    hux_pvs_printf(pvs, "two");
    hux_pvs_buffer_reset(pvs);
    EXPECT_EQ(hux_pvs_buffer_size(pvs), 0);
    EXPECT_EQ(hux_pvs_buffer_get(pvs), nullptr);
    EXPECT_EQ(hux_pvs_buffer_iterate(pvs, nullptr), nullptr);
    // Old chunks must not show up again: both the text and the list of parts hold only this print.
    hux_pvs_printf(pvs, "three");
    EXPECT_EQ(buffer.text(), "three");
    EXPECT_EQ(buffer.parts(), std::vector<std::string>{"three"});
}

// Parts of every size, many more than a line has: the stream's own room
// fills, parts too large for the room left and for a whole block follow;
// each part stays one chunk in order, and a reset stream takes them again.
TEST(PvsBuffer, PartsOfEverySizeStayWholeAndInOrder)
{
    buffer_stream buffer;
    hux_pvs *pvs = buffer.get();
    // The second round runs on a stream that has already grown and been reset, so reused storage
    // is tested as well as new.
    for (int round = 0; round < 2; round++) {
        std::vector<std::string> expected;
        std::string all;
        for (int i = 0; i < 300; i++) {
            // Every fiftieth part is large, from 3343 characters at i = 49 to 5093 at i = 299,
            // before its number is added. The others have 1 to 13, so small parts follow large
            // ones.
            const size_t length = i % 50 == 49 ? 3000 + static_cast<size_t>(i) * 7 : i % 13 + 1;
            std::string part(length, static_cast<char>('a' + i % 26));
            // Fill letters repeat after 26 parts; the number makes each part distinct, so a swap
            // or a repeat would show.
            part += std::to_string(i);
            EXPECT_EQ(hux_pvs_printf(pvs, "%s", part.c_str()), static_cast<int>(part.size()) + 1);
            expected.push_back(part);
            all += part;
        }
        EXPECT_EQ(hux_pvs_buffer_size(pvs), static_cast<int>(all.size()));
        EXPECT_EQ(buffer.parts(), expected);
        EXPECT_EQ(buffer.text(), all);
        hux_pvs_buffer_reset(pvs);
        EXPECT_EQ(hux_pvs_buffer_get(pvs), nullptr);
    }
}

TEST(PvsBuffer, LongPartsAreKeptWhole)
{
    buffer_stream buffer;
    std::string big(5000, 'q');
    // hux_pvs_printf hands over the whole format at once and does not cut it at conversions, so
    // this is one chunk: 5000 + 2 characters and one terminator.
    EXPECT_EQ(hux_pvs_printf(buffer.get(), "%s|%d", big.c_str(), 1), 5003);
    EXPECT_EQ(buffer.text(), big + "|1");
}

} // namespace
