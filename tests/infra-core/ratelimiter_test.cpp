// Rate limiter.

#include <gtest/gtest.h>

#include "hux/ratelimiter.h"

namespace
{

// Times in these tests are counted in millionths of a second.
constexpr uint64_t second = 1000000;

TEST(RateLimiter, BurstThenOnePerInterval)
{
    hux_ratelimiter limiter;
    hux_ratelimiter_init(&limiter, second, 2, nullptr);
    // The start is not 0, because a time of 0 has a meaning of its own when the limiter has a
    // clock.
    const uint64_t t = 50 * second;
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, t), 0);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, t), 0);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, t), 0);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, t), -1) << "burst 2: three at one instant";
    // The refused call before this did not move the next slot. A caller that keeps asking too
    // early is therefore still admitted at t + second.
    EXPECT_EQ(hux_ratelimiter_next_allowed_time(&limiter), t + second);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, t + second - 1), -1);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, t + second), 0);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, t + second), -1);
    // After a long quiet time the whole burst is available again.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(hux_ratelimiter_limit(&limiter, t + 100 * second), 0) << i;
    // Quiet time does not pile up without limit: 100 idle intervals still give three admissions,
    // not 100.
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, t + 100 * second), -1);
}

TEST(RateLimiter, ZeroBurstAdmitsOneAtATime)
{
    hux_ratelimiter limiter;
    hux_ratelimiter_init(&limiter, 10, 0, nullptr);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 100), 0);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 100), -1);
    // The boundary is inclusive: 109 is one short of 100 + 10 and refused, 110 is admitted.
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 109), -1);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 110), 0);
}

TEST(RateLimiter, TimeZeroWithoutClockIsTimeZero)
{
    hux_ratelimiter limiter;
    hux_ratelimiter_init(&limiter, second, 0, nullptr);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 0), 0);
    // One admission at time 0 moves the virtual time on by one interval.
    EXPECT_EQ(limiter.virtual_time, second);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 0), -1);
}

// The test moves this value by hand, so the limiter's clock stands still between steps.
uint64_t fake_now = 0;
uint64_t fake_clock()
{
    return fake_now;
}

TEST(RateLimiter, TimeZeroReadsTheLimiterClock)
{
    hux_ratelimiter limiter;
    hux_ratelimiter_init(&limiter, second, 0, fake_clock);
    fake_now = 7 * second;
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 0), 0);
    // The clock gave 7 seconds and the admission added one interval.
    EXPECT_EQ(limiter.virtual_time, 8 * second);
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 0), -1);
    fake_now = 8 * second;
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 0), 0);
    // The clock still says 8 seconds, where an admission was just used up; only the given time can
    // explain this result.
    EXPECT_EQ(hux_ratelimiter_limit(&limiter, 20 * second), 0) << "a given time wins";
}

TEST(RateLimiter, InitClearsAndNullLimiterRefuses)
{
    hux_ratelimiter limiter;
    // A leftover value is planted so that the check below proves that init clears it.
    limiter.virtual_time = 12345;
    hux_ratelimiter_init(&limiter, 5, 3, nullptr);
    EXPECT_EQ(limiter.interval, 5u);
    EXPECT_EQ(limiter.burst, 3u);
    EXPECT_EQ(limiter.virtual_time, 0u);
    EXPECT_EQ(limiter.time_fn, nullptr);
    // The burst allowance of 3 * 5 is larger than the virtual time of 0; an unsigned subtraction
    // would wrap to a huge time.
    EXPECT_EQ(hux_ratelimiter_next_allowed_time(&limiter), 0u) << "never negative";
    hux_ratelimiter_init(nullptr, 1, 1, nullptr);
    EXPECT_EQ(hux_ratelimiter_limit(nullptr, 5), -1);
    EXPECT_EQ(hux_ratelimiter_next_allowed_time(nullptr), 0u);
}

} // namespace
