// Shared locks and file access from several threads of one process (the
// thread-sanitizer build runs this program).
#include <atomic>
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

TEST(ShlockThreads, ThreadsOfOneProcessSerialise)
{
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
                counter = counter + 1;
                vexa_shlock_give(lock);
            }
        });
    for (auto &th : pool)
        th.join();
    EXPECT_EQ(counter, long{threads} * rounds);
    shmdt(lock);
    shmctl(shmget(key, 0, 0), IPC_RMID, nullptr);
}

TEST(FileThreads, ConcurrentReadsAndWritesOfOneAttribute)
{
    char tmpl[] = "/tmp/vexalib-threads-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(tmpl) << "7\n";
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < 4; t++)
        pool.emplace_back([&, t] {
            for (int i = 0; i < 200; i++) {
                int v = -1;
                if (t % 2 == 0) {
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
