// Log handlers written from several threads: the stdio lock keeps standard
// output lines whole, the handler's own lock keeps debug-log lines whole
// across rotations.

#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/log_enums.h"
#include "hux/log_handler.h"

namespace
{

TEST(LogHandlerThreads, LinesStayWholeWhileTheDebugLogRotates)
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

    constexpr int threads = 4;
    constexpr int lines = 300;
    ext_test::StreamCapture out(1, dir.file("stdout"));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([h, t] {
            for (int i = 0; i < lines; i++) {
                const std::string line =
                    "[ext] thread " + std::to_string(t) + " line " + std::to_string(i) + "\n";
                hux_log_handler_logf(h, HUX_LOG_FLAG_INFO, line.c_str());
            }
        });
    }
    for (auto &w : workers) {
        w.join();
    }
    const std::string stdout_text = out.finish();
    hux_log_handler_destroy(h);

    std::map<std::string, int> written;
    for (int t = 0; t < threads; t++) {
        for (int i = 0; i < lines; i++) {
            written["[ext] thread " + std::to_string(t) + " line " + std::to_string(i)] = 0;
        }
    }
    std::map<std::string, int> seen;
    for (const std::string &line : ext_test::lines_of(stdout_text)) {
        EXPECT_EQ(written.count(line), 1u) << "not a whole line: " << line;
        seen[line]++;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(threads * lines));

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
            const std::string text = rest.substr(5);
            EXPECT_EQ(written.count(text), 1u) << "not a whole line: " << line;
            logged[text]++;
        }
    }
    EXPECT_GT(files, 2) << "the debug log was rotated while the threads wrote";
    EXPECT_EQ(logged.size(), static_cast<size_t>(threads * lines));
    for (const auto &[line, count] : logged) {
        EXPECT_EQ(count, 1) << line;
    }
    __hux_module_denit__();
}

} // namespace
