// Semaphores on both back ends, taken and given from several threads.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "hux/semaphore.h"
#include "hux/time.h"

namespace
{

// Runs one set of checks against both semaphore back ends: the test parameter is the flags word
// that create() hands to hux_sem_create_flags. A take returns 0 when it got the semaphore and -1
// when its limit, given in microseconds, ran out. Tests with threads join them before destroying
// the semaphore, since a thread may still be inside a take or give. The plain tests at the end
// cover what differs between the back ends.
class SemaphoreTest : public ::testing::TestWithParam<uint32_t>
{
  protected:
    hux_sem *create(int count) { return hux_sem_create_flags(count, GetParam()); }
};

TEST_P(SemaphoreTest, TakeTimesOutWhenEmptyAndSucceedsAfterAGive)
{
    hux_sem *sem = create(1);
    EXPECT_EQ(hux_sem_take(sem), 0);
    const uint64_t start = hux_time_monotonic();
    // The first take used up the only count, so this one has to wait out its full 10000
    // microseconds.
    EXPECT_EQ(hux_sem_take_timeout(sem, 10000), -1);
    EXPECT_GE(hux_time_monotonic() - start, 10000u);
    hux_sem_give(sem);
    EXPECT_EQ(hux_sem_take_timeout(sem, 10000), 0);
    hux_sem_destroy(sem);
}

TEST_P(SemaphoreTest, InitialCountIsAvailable)
{
    hux_sem *sem = create(3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(hux_sem_take_timeout(sem, 1000), 0) << i;
    }
    EXPECT_EQ(hux_sem_take_timeout(sem, 1000), -1);
    hux_sem_destroy(sem);
}

TEST_P(SemaphoreTest, TakeWithoutLimitWaitsForAnotherThreadsGive)
{
    hux_sem *sem = create(0);
    std::atomic<bool> given{false};
    std::thread giver([&] {
        hux_sleep_usecs(20000);
        // Set before the give: in the other order the main thread could wake and still read false.
        given = true;
        hux_sem_give(sem);
    });
    // A limit of 0 means no limit, not a single try; a single try would return -1 here, as the
    // giver sleeps first.
    EXPECT_EQ(hux_sem_take_timeout(sem, 0), 0);
    EXPECT_TRUE(given);
    giver.join();
    hux_sem_destroy(sem);
}

TEST_P(SemaphoreTest, SerialisesAPlainCounterAcrossThreads)
{
    hux_sem *sem = create(1);
    long counter = 0; // guarded by sem only
    constexpr int threads = 4;
    constexpr int rounds = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < rounds; i++) {
                // Mixes plain and timed takes on the same semaphore: thread 0 starts with a plain
                // one, thread 1 with a timed one.
                if ((i + t) % 2 == 0) {
                    hux_sem_take(sem);
                } else {
                    // ASSERT_EQ returns from the lambda only, so a timeout ends this worker
                    // without giving back a count it never took.
                    ASSERT_EQ(hux_sem_take_timeout(sem, 10000000), 0);
                }
                counter = counter + 1;
                hux_sem_give(sem);
            }
        });
    }
    for (auto &w : workers) {
        w.join();
    }
    // 4 threads times 2000 rounds is 8000; two holders at once could lose an increment and leave
    // less.
    EXPECT_EQ(counter, static_cast<long>(threads) * rounds);
    hux_sem_destroy(sem);
}

TEST_P(SemaphoreTest, EachGiveWakesExactlyOneWaiter)
{
    hux_sem *sem = create(0);
    constexpr int waiters = 4;
    std::atomic<int> taken{0}, timed_out{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < waiters; t++) {
        workers.emplace_back([&] {
            if (hux_sem_take_timeout(sem, 500000) == 0) {
                taken++;
            } else {
                timed_out++;
            }
        });
    }
    // Three gives for four waiters. A give that comes before its waiter has started is kept in the
    // count, so no start-up handshake is needed.
    for (int i = 0; i < waiters - 1; i++) {
        hux_sem_give(sem);
    }
    for (auto &w : workers) {
        w.join();
    }
    EXPECT_EQ(taken, waiters - 1);
    EXPECT_EQ(timed_out, 1);
    hux_sem_destroy(sem);
}

// The name function supplies the last part of each test name, as in
// BackEnds/SemaphoreTest.InitialCountIsAvailable/eventfd.
INSTANTIATE_TEST_SUITE_P(BackEnds, SemaphoreTest, ::testing::Values(0u, HUX_SEM_F_EFD),
                         [](const ::testing::TestParamInfo<uint32_t> &param) {
                             return param.param == 0 ? std::string("posix")
                                                     : std::string("eventfd");
                         });

TEST(Semaphore, BackEndIsChosenByTheFlag)
{
    hux_sem *posix = hux_sem_create(0);
    EXPECT_EQ(posix->fd, -1);
    EXPECT_EQ(hux_sem_give(posix), 0) << "sem_post's result";
    hux_sem_destroy(posix);
    hux_sem *efd = hux_sem_create_flags(0, HUX_SEM_F_EFD);
    EXPECT_GE(efd->fd, 0);
    // An eventfd write transfers one 8-byte integer, hence 8 where sem_post gives 0.
    EXPECT_EQ(hux_sem_give(efd), 8) << "the eventfd write's result";
    hux_sem_destroy(efd);
}

TEST(Semaphore, EventfdLimitBelowAMillisecondPollsOnce)
{
    hux_sem *sem = hux_sem_create_flags(0, HUX_SEM_F_EFD);
    // A poll that waited would take at least a millisecond every time; one of a
    // few tries is enough to see that it does not, even on a busy machine.
    uint64_t fastest = UINT64_MAX;
    for (int attempt = 0; attempt < 5; attempt++) {
        const uint64_t start = hux_time_monotonic();
        EXPECT_EQ(hux_sem_take_timeout(sem, 500), -1);
        fastest = std::min(fastest, hux_time_monotonic() - start);
    }
    EXPECT_LT(fastest, 500u) << "the poll timeout rounds down to 0 ms";
    hux_sem_destroy(sem);
}

} // namespace
