// Shared-memory locks across processes: creation and attachment by key,
// names, dead owners, the first-time initialisation race, the global lock
// and the fatal paths.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support.hpp"
#include "vexa/shlock.h"

using vexalib_test::LogCapture;

namespace
{

// Keys of this test program: unique per run, removed again after each test.
class ShlockTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        static int serial = 0;
        key = static_cast<int>(0x5E000000u | ((static_cast<unsigned>(getpid()) & 0xFFFFu) << 8) |
                               static_cast<unsigned>(++serial * 4));
        remove_segment(key);
        remove_segment(key + 1);
    }
    void TearDown() override
    {
        remove_segment(key);
        remove_segment(key + 1);
    }
    static void remove_segment(int k)
    {
        int id = shmget(k, 0, 0);
        if (id >= 0)
            shmctl(id, IPC_RMID, nullptr);
    }
    static bool segment_exists(int k) { return shmget(k, 0, 0) >= 0; }

    // Runs fn in a child process and returns its exit status (or -signal).
    template <typename Fn> static int in_child(Fn fn)
    {
        pid_t pid = fork();
        if (pid == 0)
            _exit(fn());
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }

    int key = 0;
};

TEST_F(ShlockTest, ShmemCreateWithoutOutParameterTouchesNothing)
{
    EXPECT_EQ(vexa_shmem_create(key, 64, nullptr), -1);
    EXPECT_FALSE(segment_exists(key));
}

TEST_F(ShlockTest, ShmemCreateThenAttach)
{
    void *a = nullptr;
    void *b = reinterpret_cast<void *>(1);
    EXPECT_EQ(vexa_shmem_create(key, 64, &a), 1);
    ASSERT_NE(a, nullptr);
    static_cast<char *>(a)[10] = 42;
    EXPECT_EQ(vexa_shmem_create(key, 64, &b), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<char *>(b)[10], 42) << "the same segment, attached again";
    shmdt(a);
    shmdt(b);
}

TEST_F(ShlockTest, ShmemCreateReportsAttachFailures)
{
    LogCapture log;
    void *a = nullptr;
    ASSERT_EQ(vexa_shmem_create(key, 64, &a), 1);
    shmdt(a);
    // The segment exists but is smaller than asked for: the second request
    // fails.
    EXPECT_EQ(vexa_shmem_create(key, 4096, &a), -1);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(log.text(), "[vexalib] shmget failed on existing segment: " +
                              vexalib_test::errno_text(EINVAL) + "\n");
}

TEST_F(ShlockTest, SecondProcessAttachesAndKeepsTheFirstName)
{
    shlock_record *lock = nullptr;
    ASSERT_EQ(vexa_shlock_create(key, &lock, "fan-%s-%d", "tray", 2), 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->marker, SHLOCK_MARKER);
    EXPECT_STREQ(vexa_shlock_name(lock), "fan-tray-2");

    int status = in_child([k = key] {
        shlock_record *other = nullptr;
        int rv = vexa_shlock_create(k, &other, "another name");
        if (rv != 0)
            return 10 + rv;
        return std::string(vexa_shlock_name(other)) == "fan-tray-2" ? 0 : 20;
    });
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(vexa_shlock_name(lock), "fan-tray-2");
    EXPECT_EQ(vexa_shlock_destroy(lock), 0);
}

TEST_F(ShlockTest, LongNameIsCutTo63Characters)
{
    shlock_record *lock = nullptr;
    ASSERT_EQ(vexa_shlock_create(key, &lock, "%s", std::string(80, 'n').c_str()), 1);
    EXPECT_EQ(std::string(vexa_shlock_name(lock)), std::string(63, 'n'));
}

TEST_F(ShlockTest, TakeAndGiveSerialiseProcesses)
{
    shlock_record *lock = nullptr;
    vexa_shlock_create(key, &lock, "counter");
    void *mem = nullptr;
    ASSERT_EQ(vexa_shmem_create(key + 1, sizeof(long), &mem), 1);
    auto *counter = static_cast<volatile long *>(mem);
    *counter = 0;

    constexpr int children = 4, rounds = 2000;
    std::vector<pid_t> pids;
    for (int c = 0; c < children; c++) {
        pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0; i < rounds; i++) {
                vexa_shlock_take(lock);
                long v = *counter;
                if (i % 64 == 0)
                    usleep(1);
                *counter = v + 1;
                vexa_shlock_give(lock);
            }
            _exit(0);
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(*counter, long{children} * rounds);
    shmdt(mem);
}

TEST_F(ShlockTest, DeadOwnerPassesTheLockOn)
{
    shlock_record *lock = nullptr;
    vexa_shlock_create(key, &lock, "robust");
    int status = in_child([lock] {
        vexa_shlock_take(lock);
        raise(SIGKILL); // dies holding the lock
        return 1;
    });
    ASSERT_EQ(status, -SIGKILL);

    LogCapture log;
    EXPECT_EQ(vexa_shlock_take(lock), 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].flag, HUX_LOG_FLAG_WARN);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] Detected EOWNERDEAD on take.\n");
    // Held and consistent again: another process cannot take it now, and
    // after the give the lock works normally.
    EXPECT_EQ(in_child([lock] { return pthread_mutex_trylock(&lock->mutex) == EBUSY ? 0 : 1; }), 0);
    EXPECT_EQ(vexa_shlock_give(lock), 0);
    log.clear();
    EXPECT_EQ(vexa_shlock_take(lock), 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(vexa_shlock_give(lock), 0);
}

TEST_F(ShlockTest, MarkedRecordIsNeverInitialisedAgain)
{
    shlock_record *lock = nullptr;
    ASSERT_EQ(vexa_shlock_create(key, &lock, "held"), 1);
    vexa_shlock_take(lock);
    // Attaching again (here and in another process) must not reset the
    // mutex that this process holds.
    shlock_record *again = nullptr;
    EXPECT_EQ(vexa_shlock_create(key, &again, "other"), 0);
    EXPECT_EQ(in_child([k = key] {
                  shlock_record *l = nullptr;
                  vexa_shlock_create(k, &l, "third");
                  return pthread_mutex_trylock(&l->mutex) == EBUSY ? 0 : 1;
              }),
              0);
    EXPECT_STREQ(vexa_shlock_name(again), "held");
    vexa_shlock_give(lock);
}

TEST_F(ShlockTest, SimultaneousCreatorsInitialiseOnce)
{
    // Many processes create the same new lock at the same moment, then
    // count under it. One of them created the segment; all agree on the
    // name; a mutex initialised twice would lose counts or fail a give.
    void *mem = nullptr;
    ASSERT_EQ(vexa_shmem_create(key + 1, sizeof(long), &mem), 1);
    auto *counter = static_cast<volatile long *>(mem);
    *counter = 0;
    int go[2];
    ASSERT_EQ(pipe(go), 0);

    constexpr int children = 8, rounds = 500;
    std::vector<pid_t> pids;
    for (int c = 0; c < children; c++) {
        pid_t pid = fork();
        if (pid == 0) {
            close(go[1]);
            char x;
            (void)!read(go[0], &x, 1); // returns when the parent closes the pipe
            shlock_record *l = nullptr;
            int created = vexa_shlock_create(key, &l, "race-%d", c);
            for (int i = 0; i < rounds; i++) {
                vexa_shlock_take(l);
                *counter = *counter + 1;
                vexa_shlock_give(l);
            }
            _exit(created == 1 ? 1 : 0);
        }
        pids.push_back(pid);
    }
    close(go[0]);
    close(go[1]);
    int creators = 0;
    for (pid_t pid : pids) {
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "a child was stopped";
        creators += WEXITSTATUS(status);
    }
    EXPECT_EQ(creators, 1);
    EXPECT_EQ(*counter, long{children} * rounds);
    shlock_record *l = nullptr;
    EXPECT_EQ(vexa_shlock_create(key, &l, "late"), 0);
    EXPECT_EQ(std::string(vexa_shlock_name(l)).rfind("race-", 0), 0u) << vexa_shlock_name(l);
    shmdt(mem);
}

TEST_F(ShlockTest, CreatorThatDiedBeforeMarkingIsReplaced)
{
    // A segment claimed for initialisation by a process that no longer
    // exists and never wrote the marker.
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    void *mem = nullptr;
    ASSERT_EQ(vexa_shmem_create(key, sizeof(shlock_record), &mem), 1);
    static_cast<shlock_record *>(mem)->init_owner = static_cast<uint32_t>(dead);

    shlock_record *lock = nullptr;
    EXPECT_EQ(vexa_shlock_create(key, &lock, "recovered"), 0);
    EXPECT_EQ(lock->marker, SHLOCK_MARKER);
    EXPECT_STREQ(vexa_shlock_name(lock), "recovered");
    EXPECT_EQ(vexa_shlock_take(lock), 0);
    EXPECT_EQ(vexa_shlock_give(lock), 0);
    shmdt(mem);
}

// A claim on a new record that no initialisation follows: its owner word
// names a thread that ended, a live process that is not initialising (a
// reused thread id; process 1, which answers the signal test or, for a user
// without the right to signal it, EPERM), or no thread id at all. Creating
// the lock takes the claim over, initialises the record once and returns;
// the creation runs in a child with an alarm, so that a wait without end
// fails the test instead of hanging it.
TEST_F(ShlockTest, ClaimsThatNoInitialisationFollowsAreTakenOver)
{
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    waitpid(dead, nullptr, 0);
    pid_t sleeper = fork();
    if (sleeper == 0) {
        pause();
        _exit(0);
    }
    const struct {
        const char *what;
        uint32_t owner;
    } cases[] = {
        {"ended thread", static_cast<uint32_t>(dead)},
        {"ended thread that was marking", static_cast<uint32_t>(dead) | 0x80000000u},
        {"live process with the claimant's id", static_cast<uint32_t>(sleeper)},
        {"process 1", 1u},
        {"no thread id", 0xFFFFFFFFu},
        {"no thread id either", 0x7FFFFFFFu},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        remove_segment(key);
        void *mem = nullptr;
        ASSERT_EQ(vexa_shmem_create(key, sizeof(shlock_record), &mem), 1);
        static_cast<shlock_record *>(mem)->init_owner = c.owner;
        const int status = in_child([k = key] {
            alarm(30);
            shlock_record *lock = nullptr;
            if (vexa_shlock_create(k, &lock, "taken-over") != 0)
                return 1;
            if (lock->marker != SHLOCK_MARKER ||
                std::string(vexa_shlock_name(lock)) != "taken-over")
                return 2;
            vexa_shlock_take(lock);
            vexa_shlock_give(lock);
            return 0;
        });
        EXPECT_EQ(status, 0) << (status == -SIGALRM ? "the creation did not return" : "");
        auto *rec = static_cast<shlock_record *>(mem);
        EXPECT_EQ(rec->marker, SHLOCK_MARKER);
        shlock_record *again = nullptr;
        EXPECT_EQ(vexa_shlock_create(key, &again, "later"), 0);
        EXPECT_STREQ(vexa_shlock_name(again), "taken-over") << "initialised once";
        shmdt(again);
        shmdt(mem);
    }
    kill(sleeper, SIGKILL);
    waitpid(sleeper, nullptr, 0);
}

using ShlockDeathTest = ShlockTest;

TEST_F(ShlockDeathTest, NullLocksStopTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(vexa_shlock_take(nullptr), "shlock_take\\(\\): lock is NULL");
    EXPECT_DEATH(vexa_shlock_give(nullptr), "shlock_give\\(\\): lock is NULL");
}

TEST_F(ShlockDeathTest, GlobalGiveBeforeAnyTakeStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(vexa_shlock_global_give(), "shlock_give\\(\\): lock is NULL");
}

TEST_F(ShlockDeathTest, TakingTwiceOrGivingUnheldStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    shlock_record *lock = nullptr;
    vexa_shlock_create(key, &lock, "errorcheck");
    EXPECT_DEATH(
        {
            vexa_shlock_take(lock);
            vexa_shlock_take(lock);
        },
        "mutex_lock failed: " + vexalib_test::errno_text(EDEADLK));
    EXPECT_DEATH(vexa_shlock_give(lock),
                 "mutex_unlock\\(\\) failed: " + vexalib_test::errno_text(EPERM));
}

TEST_F(ShlockDeathTest, UnusableSegmentStopsCreation)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    void *mem = nullptr;
    ASSERT_EQ(vexa_shmem_create(key, 16, &mem), 1); // too small for a lock
    shmdt(mem);
    shlock_record *lock = nullptr;
    EXPECT_DEATH(vexa_shlock_create(key, &lock, "x"), "shlock_create\\(\\): shmem_create failed");
}

TEST(ShlockGlobal, TakeInitialisesThenGive)
{
    EXPECT_EQ(vexa_shlock_global_take(), 0);
    EXPECT_EQ(vexa_shlock_global_give(), 0);
    vexa_shlock_global_init(); // already there: nothing happens
    shlock_record *lock = nullptr;
    EXPECT_EQ(vexa_shlock_create(SHLOCK_GLOBAL_KEY, &lock, "ignored"), 0);
    EXPECT_STREQ(vexa_shlock_name(lock), SHLOCK_GLOBAL_NAME);
    EXPECT_EQ(vexa_shlock_global_take(), 0);
    EXPECT_EQ(vexa_shlock_global_give(), 0);
}

} // namespace
