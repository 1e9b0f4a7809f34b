// The runtime core used from several threads at once: logs that read their
// environment settings at first use, the standard streams binding their FILE
// at the first print, and lines that stay whole.

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "hux/datatype_registry.h"
#include "hux/log.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "hux/pvs.h"

namespace
{

// Both tests let eight threads use one shared runtime object and check the totals after every
// thread has joined. The first gives all threads one log record, whose sink collects lines in a
// vector behind a mutex, then checks the number and shape of those lines. The second prints
// through the process-wide standard output stream and compares its counter before and after.
constexpr int thread_count = 8;
constexpr int messages_per_thread = 200;

struct line_sink {
    std::mutex lock;
    std::vector<std::string> lines;
};

// The cookie is the sink whose address sits in the log record. The lock is needed because several
// threads call this at once and a vector cannot grow under concurrent appends.
void sink_logf(void *cookie, int, const char *line)
{
    auto *sink = static_cast<line_sink *>(cookie);
    std::lock_guard<std::mutex> hold(sink->lock);
    sink->lines.emplace_back(line);
}

// Takes exactly one int from the caller's argument list, so later conversions stay in step, and
// hands back newly allocated text through the slot.
int id_to_string(hux_datatype_context *, va_list *args, char **slot)
{
    *slot = hux_fstrdup("<%d>", va_arg(*args, int));
    return 0;
}

TEST(Threads, ConcurrentLogCallsGiveWholeLines)
{
    // Must come before the threads start, since the first enable check reads the variable.
    setenv("coretest_threads_log_flags", "verbose", 1);
    ASSERT_EQ(hux_datatype_register(0, "coretest_id", "id", nullptr, id_to_string, nullptr), 0);
    line_sink sink;
    // Never registered: the first enable check of any thread reads the
    // environment, exactly once.
    hux_log log = {"coretest_threads",
                   0,
                   HUX_LOG_BITS_DEFAULT,
                   nullptr,
                   0,
                   sink_logf,
                   &sink,
                   nullptr,
                   0,
                   "{sink}"};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; t++) {
        threads.emplace_back([&, t] {
            // Waiting for the flag makes the first log calls fall close together, so that they
            // compete for the first-use setup.
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < messages_per_thread; i++)
                hux_log_common(&log, HUX_LOG_FLAG_VERBOSE, nullptr, 0, "f", "f.c", 1,
                               "[m] thread %d %{coretest_id} end", t, i);
        });
    }
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    hux_datatype_unregister(0, "coretest_id");
    unsetenv("coretest_threads_log_flags");

    ASSERT_EQ(sink.lines.size(), static_cast<size_t>(thread_count * messages_per_thread));
    for (const std::string &line : sink.lines) {
        ASSERT_EQ(line.rfind("[m] thread ", 0), 0u) << line;
        // The suffix is five characters long. The prefix check above has already stopped on
        // shorter lines, so the subtraction cannot wrap below zero.
        ASSERT_EQ(line.substr(line.size() - 5), " end\n") << line;
    }
    EXPECT_EQ(log.env_initialised, 1);
}

TEST(Threads, StandardStreamsBindTheirFileOnceUnderConcurrentFirstPrints)
{
    std::vector<std::thread> threads;
    // The stream may have been used earlier in the process, so only the difference counts: 8 * 50
    // = 400 prints.
    int before = hux_pvs_stdout->counter;
    for (int t = 0; t < thread_count; t++)
        threads.emplace_back([] {
            for (int i = 0; i < 50; i++)
                hux_pvs_printf(hux_pvs_stdout, "%s", "");
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(hux_pvs_stdout->counter - before, thread_count * 50);
    EXPECT_NE(hux_pvs_stdout->object.cookie, nullptr);
}

} // namespace
