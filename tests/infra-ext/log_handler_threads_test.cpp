// Log handlers written from several threads: the stdio lock keeps standard
// output lines whole, the handler's own lock keeps debug-log lines whole
// across rotations, and each log call builds its line on its own.

#include <bitset>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/log.h"
#include "hux/log_control.h"
#include "hux/log_enums.h"
#include "hux/log_handler.h"

namespace
{

// Eight threads log through one module log object whose output is one
// handler, to standard output and to a debug log that rotates every few
// kilobytes. Every line arrives exactly once in each destination, whole,
// with its time stamp, typed conversion and function name.
TEST(LogHandlerThreads, EightThreadsThroughOneHandlerWhileTheDebugLogRotates)
{
    __hux_module_init__();
    ext_test::TempDir dir;
    const std::string path = dir.file("debug.log");
    hux_log_handler config = {};
    config.flags = HUX_LOG_HANDLER_FLAG_TO_DBGLOG | HUX_LOG_HANDLER_FLAG_TO_STDOUT;
    config.debug_log_name = const_cast<char *>(path.c_str());
    config.max_debug_log_size = 4096;
    config.max_debug_logs = 1000; // keep every line, so that all can be counted
    hux_log_handler *h = hux_log_handler_create(&config);
    hux_log log = {"ext_threads",
                   HUX_LOG_OPTION_BIT_TIMESTAMP | HUX_LOG_OPTION_BIT_FUNC,
                   HUX_LOG_BITS_DEFAULT,
                   nullptr,
                   0,
                   hux_pvs_logf,
                   hux_pvs_stderr,
                   nullptr,
                   0,
                   "{stderr}"};
    hux_logf_set(&log, "{hux_log_handler}", hux_log_handler_logf, h);

    constexpr int threads = 8;
    constexpr int lines = 300;
    ext_test::StreamCapture out(1, dir.file("stdout"));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&log, t] {
            for (int i = 0; i < lines; i++)
                HUX_LOG_COMMON(&log, HUX_LOG_FLAG_INFO, "[ext] thread %d line %d %{8bits}", t, i,
                               i);
        });
    }
    for (auto &w : workers) {
        w.join();
    }
    const std::string stdout_text = out.finish();
    hux_log_handler_destroy(h);

    // "<month-day time>.<microseconds> [ext] thread T line I <bits> [function]"
    const std::regex whole(
        R"(\d\d-\d\d \d\d:\d\d:\d\d\.\d{6} (\[ext\] thread (\d) line (\d+) ([01]{8})) \[.+\])");
    auto message_of = [&whole](const std::string &line) -> std::string {
        std::smatch m;
        if (!std::regex_match(line, m, whole))
            return {};
        const int i = std::stoi(m[3]);
        if (m[4] != std::bitset<8>(static_cast<unsigned>(i)).to_string())
            return {};
        return m[1];
    };
    std::set<std::string> written;
    for (int t = 0; t < threads; t++) {
        for (int i = 0; i < lines; i++) {
            written.insert("[ext] thread " + std::to_string(t) + " line " + std::to_string(i) +
                           " " + std::bitset<8>(static_cast<unsigned>(i)).to_string());
        }
    }

    std::map<std::string, int> seen;
    for (const std::string &line : ext_test::lines_of(stdout_text)) {
        const std::string message = message_of(line);
        EXPECT_EQ(written.count(message), 1u) << "not a whole line: " << line;
        seen[message]++;
    }
    EXPECT_EQ(seen.size(), written.size());
    for (const auto &[line, count] : seen) {
        EXPECT_EQ(count, 1) << line;
    }

    std::map<std::string, int> logged;
    int files = 0;
    for (int n = 0; n <= config.max_debug_logs; n++) {
        const std::string name = n == 0 ? path : path + "." + std::to_string(n);
        if (!ext_test::file_exists(name)) {
            continue;
        }
        files++;
        for (const std::string &line : ext_test::lines_of(ext_test::read_file(name))) {
            std::string rest;
            ASSERT_TRUE(ext_test::is_debug_line(line, &rest)) << name << ": " << line;
            ASSERT_EQ(rest.rfind("info ", 0), 0u) << name << ": " << line;
            const std::string message = message_of(rest.substr(5));
            EXPECT_EQ(written.count(message), 1u) << "not a whole line: " << line;
            logged[message]++;
        }
    }
    EXPECT_GT(files, 2) << "the debug log was rotated while the threads wrote";
    EXPECT_EQ(logged.size(), written.size());
    for (const auto &[line, count] : logged) {
        EXPECT_EQ(count, 1) << line;
    }
    __hux_module_denit__();
}

} // namespace
