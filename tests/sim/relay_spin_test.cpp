// How long the two ends of the relay look for each other's messages before
// they sleep: learned from what looking brought, never on one processor.
#include "relay_spin.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace
{

constexpr uint32_t us = 1000;

TEST(RelaySpin, MissesHalveTheLookHitsDoubleItAndAProbeFindsOutWhetherItPaysAgain)
{
    relay_spin s{200 * us, 0};
    // A miss halves the look, down to none below 8 µs.
    for (uint32_t expected : {200 * us, 100 * us, 50 * us, 25 * us, 12500u}) {
        const uint32_t look = relay_spin_budget(&s);
        EXPECT_EQ(look, expected);
        relay_spin_learn(&s, look, false);
    }
    EXPECT_EQ(s.budget_ns, 0u);
    // With no look, the 16th wait looks for 8 µs; the first 15 sleep at once.
    for (int wait = 1; wait < 16; wait++) {
        ASSERT_EQ(relay_spin_budget(&s), 0u) << wait;
        relay_spin_learn(&s, 0, false); // a wait without a look teaches nothing
    }
    const uint32_t probe = relay_spin_budget(&s);
    EXPECT_EQ(probe, 8 * us);
    // What the probe found doubles the look, up to 200 µs.
    relay_spin_learn(&s, probe, true);
    EXPECT_EQ(relay_spin_budget(&s), 16 * us);
    for (int i = 0; i < 8; i++)
        relay_spin_learn(&s, relay_spin_budget(&s), true);
    EXPECT_EQ(relay_spin_budget(&s), 200 * us);
    // A probe that misses goes back to none.
    relay_spin t{0, 15};
    const uint32_t missed = relay_spin_budget(&t);
    EXPECT_EQ(missed, 8 * us);
    relay_spin_learn(&t, missed, false);
    EXPECT_EQ(relay_spin_budget(&t), 0u);
}

// Bound to one processor, an end that looks keeps the other end from
// running: it never looks, not even to probe.
TEST(RelaySpin, OnOneProcessorNeverLooks)
{
    relay_spin on_one{}, on_more{};
    std::thread([&] {
        cpu_set_t all, one;
        ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
        relay_spin_init(&on_more);
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; cpu++)
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
        relay_spin_init(&on_one);
    }).join();
    for (int wait = 0; wait < 100; wait++)
        ASSERT_EQ(relay_spin_budget(&on_one), 0u) << wait;
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(relay_spin_budget(&on_more), CPU_COUNT(&all) > 1 ? 200 * us : 0u);
}

// The look's question: something to read, or the other end gone, without
// taking anything off the socket.
TEST(RelaySpin, ReadyWhenThereIsSomethingToReadOrThePeerHasGone)
{
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    EXPECT_FALSE(relay_spin_ready(ends[0]));
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    EXPECT_TRUE(relay_spin_ready(ends[0]));
    EXPECT_TRUE(relay_spin_ready(ends[0])); // still there
    char c = 0;
    ASSERT_EQ(::read(ends[0], &c, 1), 1);
    EXPECT_FALSE(relay_spin_ready(ends[0]));
    ::close(ends[1]);
    EXPECT_TRUE(relay_spin_ready(ends[0]));
    ::close(ends[0]);
}

} // namespace
