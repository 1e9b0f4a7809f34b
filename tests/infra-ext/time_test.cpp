// Clocks, sleep, thread names and the memory-checker status.

#include <ctime>
#include <string>

#include <gtest/gtest.h>

#include "hux/runtime_config.h"
#include "hux/thread.h"
#include "hux/time.h"

namespace
{

TEST(Time, MonotonicNeverDecreases)
{
    uint64_t last = hux_time_monotonic();
    for (int i = 0; i < 1000; i++) {
        const uint64_t now = hux_time_monotonic();
        ASSERT_GE(now, last);
        last = now;
    }
}

uint64_t realtime_usecs()
{
    struct timespec ts = {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000U + static_cast<uint64_t>(ts.tv_nsec) / 1000U;
}

// The wall clock in microseconds lies between two readings of the same
// clock. time() reads a coarser clock that may lag it by up to a clock tick
// (across a second boundary it still shows the second before), so against
// time() it agrees only within a second.
TEST(Time, RealtimeIsMicrosecondsSinceTheEpoch)
{
    const uint64_t before = realtime_usecs();
    const uint64_t usecs = hux_time_realtime();
    const uint64_t after = realtime_usecs();
    EXPECT_GE(usecs, before);
    EXPECT_LE(usecs, after);
    const uint64_t seconds = static_cast<uint64_t>(time(nullptr));
    EXPECT_LE(usecs / 1000000U, seconds + 1);
    EXPECT_GE(usecs / 1000000U + 1, seconds);
}

TEST(Time, ThreadTimeGrowsWithWork)
{
    const uint64_t start = hux_time_thread();
    volatile uint64_t sink = 0;
    while (hux_time_thread() - start < 2000) {
        for (int i = 0; i < 1000; i++) {
            sink = sink + static_cast<uint64_t>(i);
        }
    }
    EXPECT_GE(hux_time_thread() - start, 2000u);
}

TEST(Time, SleepSplitsSecondsAndNanoseconds)
{
    const uint64_t start = hux_time_monotonic();
    EXPECT_EQ(hux_sleep_usecs(1500000), 0);
    EXPECT_GE(hux_time_monotonic() - start, 1500000u);
    EXPECT_EQ(hux_sleep_usecs(0), 0);
}

TEST(ThreadName, SetAndGet)
{
    char saved[32] = {};
    hux_thread_name_get(saved, sizeof saved);
    EXPECT_EQ(hux_thread_name_set("hux-worker"), 0);
    char buf[32] = "garbage";
    EXPECT_EQ(hux_thread_name_get(buf, sizeof buf), buf);
    EXPECT_STREQ(buf, "hux-worker");
    char small[4] = "zzz";
    EXPECT_EQ(hux_thread_name_get(small, sizeof small), small);
    EXPECT_STREQ(small, "hux");
    // The kernel keeps 15 characters of a name.
    EXPECT_EQ(hux_thread_name_set("a-very-long-thread-name"), 0);
    hux_thread_name_get(buf, sizeof buf);
    EXPECT_EQ(std::string(buf), "a-very-long-thr");
    hux_thread_name_set(saved);
}

TEST(ThreadName, NullBufferIsLeftAlone)
{
    EXPECT_EQ(hux_thread_name_get(nullptr, 16), nullptr);
    char one[1] = {'x'};
    EXPECT_EQ(hux_thread_name_get(one, 0), one);
    EXPECT_EQ(one[0], 'x');
}

TEST(Valgrind, NotBuiltIn)
{
    EXPECT_EQ(hux_valgrind_status(), -1);
    EXPECT_STREQ(hux_config_lookup("HUX_CONFIG_INCLUDE_VALGRIND"), "0");
}

} // namespace
