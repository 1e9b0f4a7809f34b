// Shared locks and file access from several threads of one process (the
// thread-sanitizer build runs this program).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "vexa/file.h"
#include "vexa/shlock.h"
#include "vexa/status.h"

namespace
{

// Four threads each add 1 to a shared counter 5000 times with only the lock between them. An
// update lost to an overlap would leave the sum below 4 * 5000 = 20000.
TEST(ShlockThreads, ThreadsOfOneProcessSerialise)
{
    // The low 24 bits of the process id go under a fixed top byte, so programs running side by
    // side get different keys: pid 0x1234 gives 0x5F001234. The next test uses top byte 0x5D and
    // so cannot meet this record.
    const int key = static_cast<int>(0x5F000000u | (static_cast<unsigned>(getpid()) & 0xFFFFFFu));
    shlock_record *lock = nullptr;
    ASSERT_EQ(vexa_shlock_create(key, &lock, "threads"), 1);
    long counter = 0;
    constexpr int threads = 4, rounds = 5000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++)
        pool.emplace_back([&] {
            for (int i = 0; i < rounds; i++) {
                vexa_shlock_take(lock);
                // A plain read and write of a non-atomic long: two threads inside at once could
                // both read 41 and both store 42.
                counter = counter + 1;
                vexa_shlock_give(lock);
            }
        });
    for (auto &th : pool)
        th.join();
    EXPECT_EQ(counter, long{threads} * rounds);
    shmdt(lock);
    // A System V segment outlives its process, so it has to be removed by key. Size 0 looks up the
    // existing one.
    shmctl(shmget(key, 0, 0), IPC_RMID, nullptr);
}

TEST(ShlockThreads, LockBeingInitialisedByAnotherThreadIsWaitedFor)
{
    // The main thread has claimed a new record for initialisation and not
    // yet marked it. Another thread of the same process that creates the
    // lock meanwhile must wait for the marker, not initialise the mutex and
    // the name a second time.
    const int key = static_cast<int>(0x5D000000u | (static_cast<unsigned>(getpid()) & 0xFFFFFFu));
    // Clears a segment left under this key, since the create below must return 1 for a new one.
    // With none there, the call just fails.
    shmctl(shmget(key, 0, 0), IPC_RMID, nullptr);
    void *mem = nullptr;
    ASSERT_EQ(vexa_shmem_create(key, sizeof(shlock_record), &mem), 1);
    auto *rec = static_cast<shlock_record *>(mem);
    // The owner is a thread id, not a process id, which both threads would share.
    __atomic_store_n(&rec->init_owner, static_cast<uint32_t>(gettid()), __ATOMIC_RELEASE);

    std::atomic<bool> returned{false};
    shlock_record *seen = nullptr;
    int created = -1;
    std::thread other([&] {
        created = vexa_shlock_create(key, &seen, "second");
        returned = true;
    });
    // Time for the other thread to run into the wait. A slow start cannot fail the check, as
    // returned is then still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(returned.load()) << "the second thread initialised the record itself";

    // Finish the initialisation as the claimant does: mutex, name, marker.
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK);
    pthread_mutex_init(&rec->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
    std::snprintf(rec->name, sizeof(rec->name), "first");
    // The marker goes last, with release order: a thread that sees it also sees the finished mutex
    // and name.
    __atomic_store_n(&rec->marker, SHLOCK_MARKER, __ATOMIC_RELEASE);
    other.join();

    // 0 means the record already existed, against 1 for a creator. The join makes the plain
    // variables readable here.
    EXPECT_EQ(created, 0);
    ASSERT_NE(seen, nullptr);
    EXPECT_STREQ(vexa_shlock_name(seen), "first");
    EXPECT_EQ(vexa_shlock_take(seen), 0);
    EXPECT_EQ(vexa_shlock_give(seen), 0);
    shmdt(seen);
    shmdt(mem);
    shmctl(shmget(key, 0, 0), IPC_RMID, nullptr);
}

TEST(FileThreads, ConcurrentReadsAndWritesOfOneAttribute)
{
    char tmpl[] = "/tmp/vexalib-threads-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    // The temporary stream is closed at the end of this statement, so the value is in the file
    // before any thread starts.
    std::ofstream(tmpl) << "7\n";
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; t++)
        pool.emplace_back([&, t] {
            for (int i = 0; i < 200; i++) {
                int v = -1;
                if (t % 2 == 0) {
                    // v starts at -1, so a read that reports success without storing a number also
                    // counts as a failure.
                    if (vexa_file_read_int(&v, "%s", tmpl) != ST_OK || v < 0 || v > 9)
                        failures++;
                } else if (vexa_file_write_str("7\n", "%s", tmpl) != ST_OK) {
                    failures++;
                }
            }
        });
    for (auto &th : pool)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    unlink(tmpl);
}

} // namespace
