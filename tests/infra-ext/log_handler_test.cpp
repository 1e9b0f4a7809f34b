// Log handler: debug log lines and rotation on real files, the standard
// streams, and the basic set-up.

#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/log.h"
#include "hux/log_control.h"
#include "hux/log_handler.h"

namespace
{

using ext_test::file_exists;
using ext_test::lines_of;
using ext_test::read_file;

// Drives log handlers against real files and redirected standard streams. Each test fills a
// configuration through create, sends lines to the handler directly or through a log, reads the
// results back and destroys the handler. The base fixture sets up the datatypes and the stdio
// lock, which writing to the standard streams requires. Files go into the directory held by dir_.
// The basic set-up test instead attaches a handler to every registered log and detaches it again.
class LogHandlerTest : public ext_test::RuntimeTest
{
  protected:
    // The configuration is a local that is gone on return; the handler keeps its own values. An
    // empty path becomes a null name, for handlers without a debug log. The caller owns the result
    // and has to destroy it.
    hux_log_handler *create(uint32_t flags, const std::string &path, uint32_t max_size = 1 << 20,
                            int32_t max_logs = 3)
    {
        hux_log_handler config = {};
        config.flags = flags;
        config.debug_log_name = path.empty() ? nullptr : const_cast<char *>(path.c_str());
        config.max_debug_log_size = max_size;
        config.max_debug_logs = max_logs;
        return hux_log_handler_create(&config);
    }
    ext_test::TempDir dir_;
};

TEST_F(LogHandlerTest, CreateCopiesTheConfigurationAndOpensTheDebugLog)
{
    std::string path = dir_.file("debug.log");
    hux_log_handler *h = create(HUX_LOG_HANDLER_FLAG_TO_DBGLOG, path, 500, 2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->flags, HUX_LOG_HANDLER_FLAG_TO_DBGLOG);
    EXPECT_EQ(h->max_debug_log_size, 500u);
    EXPECT_EQ(h->max_debug_logs, 2);
    ASSERT_NE(h->debug_log_name, nullptr);
    // The addresses must differ, as the caller's string may go away while the handler still needs
    // the name for rotation.
    EXPECT_NE(h->debug_log_name, path.c_str()) << "the handler keeps its own copy of the name";
    EXPECT_EQ(std::string(h->debug_log_name), path);
    EXPECT_NE(h->debug_log, nullptr);
    EXPECT_NE(h->lock, nullptr);
    EXPECT_TRUE(file_exists(path));
    hux_log_handler_destroy(h);
}

TEST_F(LogHandlerTest, DebugLogLinesCarryTimeMicrosecondsAndFlagName)
{
    std::string path = dir_.file("debug.log");
    hux_log_handler *h = create(HUX_LOG_HANDLER_FLAG_TO_DBGLOG, path);
    hux_log_handler_logf(h, HUX_LOG_FLAG_ERROR, "[ext] first\n");
    hux_log_handler_logf(h, HUX_LOG_FLAG_SYSLOG_WARN, "[ext] second\n");
    // The handler still has the file open here, so each line must reach the file during its own
    // call and not only at destroy.
    auto lines = lines_of(read_file(path));
    ASSERT_EQ(lines.size(), 2u);
    std::string rest;
    EXPECT_TRUE(ext_test::is_debug_line(lines[0], &rest)) << lines[0];
    EXPECT_EQ(rest, "error [ext] first");
    EXPECT_TRUE(ext_test::is_debug_line(lines[1], &rest)) << lines[1];
    EXPECT_EQ(rest, "syslog_warn [ext] second");
    hux_log_handler_destroy(h);
}

TEST_F(LogHandlerTest, RotationKeepsMaxDebugLogsCopiesAndDropsTheOldest)
{
    std::string path = dir_.file("debug.log");
    hux_log_handler *h = create(HUX_LOG_HANDLER_FLAG_TO_DBGLOG, path, 200, 3);
    int n = 0;
    // The running number makes every line different, so no two rotated files have the same content
    // and a move from one name to the next can be seen.
    auto write = [&] {
        hux_log_handler_logf(h, HUX_LOG_FLAG_INFO, ("line " + std::to_string(n++) + "\n").c_str());
    };
    // The third copy appears only after three rotations. The bound on n ends the loop if rotation
    // does not happen, and the assertion below then reports it.
    while (!file_exists(path + ".3") && n < 1000) {
        write();
    }
    ASSERT_TRUE(file_exists(path + ".3"));
    // Twenty lines are about 800 bytes, enough for several more rotations with all copies in
    // place, which is when a fourth file would show up.
    for (int i = 0; i < 20; i++) {
        write();
    }
    EXPECT_TRUE(file_exists(path));
    EXPECT_TRUE(file_exists(path + ".1"));
    EXPECT_TRUE(file_exists(path + ".2"));
    EXPECT_TRUE(file_exists(path + ".3"));
    EXPECT_FALSE(file_exists(path + ".4"));
    struct stat st = {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_LT(st.st_size, 200) << "a full live file is rotated at once";

    // The next rotation moves 2 to 3 (the old 3 is gone), 1 to 2 and the live file to 1.
    const std::string old1 = read_file(path + ".1");
    const std::string old2 = read_file(path + ".2");
    const std::string old3 = read_file(path + ".3");
    // Looking after every single line stops the loop at the first rotation, so the three saved
    // texts are exactly one step behind the files.
    while (read_file(path + ".1") == old1) {
        write();
    }
    EXPECT_EQ(read_file(path + ".2"), old1);
    EXPECT_EQ(read_file(path + ".3"), old2);
    EXPECT_NE(read_file(path + ".3"), old3);
    EXPECT_FALSE(file_exists(path + ".4"));
    // Covers the live file and its copies: every line has a full time stamp and the expected
    // start, so a rotation falls between lines and never inside one.
    for (const char *suffix : {"", ".1", ".2", ".3"}) {
        for (const std::string &line : lines_of(read_file(path + suffix))) {
            std::string rest;
            EXPECT_TRUE(ext_test::is_debug_line(line, &rest)) << suffix << ": " << line;
            EXPECT_EQ(rest.rfind("info line ", 0), 0u) << suffix << ": " << line;
        }
    }
    hux_log_handler_destroy(h);
}

TEST_F(LogHandlerTest, StandardStreamsGetTheLineAsIs)
{
    hux_log_handler *h =
        create(HUX_LOG_HANDLER_FLAG_TO_STDOUT | HUX_LOG_HANDLER_FLAG_TO_STDERR, "");
    // Both captures must be in place before the line is logged. Each works on the descriptor, so
    // whatever is written through stdout or stderr lands in its file.
    ext_test::StreamCapture out(1, dir_.file("stdout"));
    ext_test::StreamCapture err(2, dir_.file("stderr"));
    hux_log_handler_logf(h, HUX_LOG_FLAG_ERROR, "[ext] to both\n");
    // finish puts the stream back before the comparison, so a failure message from gtest does not
    // end up in the capture file. The text has no time or flag name, unlike a line in the debug
    // log.
    EXPECT_EQ(out.finish(), "[ext] to both\n");
    EXPECT_EQ(err.finish(), "[ext] to both\n");
    hux_log_handler_destroy(h);
}

TEST_F(LogHandlerTest, ALoneNewlineIsWrittenNowhere)
{
    std::string path = dir_.file("debug.log");
    hux_log_handler *h =
        create(HUX_LOG_HANDLER_FLAG_TO_DBGLOG | HUX_LOG_HANDLER_FLAG_TO_STDOUT, path);
    ext_test::StreamCapture out(1, dir_.file("stdout"));
    // A line without text would otherwise leave a bare time stamp in the debug log and a blank
    // line on stdout.
    hux_log_handler_logf(h, HUX_LOG_FLAG_ERROR, "\n");
    EXPECT_EQ(out.finish(), "");
    EXPECT_EQ(read_file(path), "");
    hux_log_handler_destroy(h);
}

TEST_F(LogHandlerTest, UnopenableDebugLogStopsOnlyTheDebugLog)
{
    hux_log_handler *h = create(HUX_LOG_HANDLER_FLAG_TO_DBGLOG | HUX_LOG_HANDLER_FLAG_TO_STDOUT,
                                dir_.file("missing/debug.log"));
    // The directory is not there, so opening the file fails. The handler is still created, with a
    // null debug_log that marks this output as off while the others go on.
    EXPECT_EQ(h->debug_log, nullptr);
    ext_test::StreamCapture out(1, dir_.file("stdout"));
    hux_log_handler_logf(h, HUX_LOG_FLAG_ERROR, "[ext] still here\n");
    EXPECT_EQ(out.finish(), "[ext] still here\n");
    hux_log_handler_destroy(h);
}

TEST_F(LogHandlerTest, AlogWritesThroughTheHandler)
{
    std::string path = dir_.file("debug.log");
    hux_log_handler *h = create(HUX_LOG_HANDLER_FLAG_TO_DBGLOG, path);
    hux_log log = {"ext_handler_log", 0,       HUX_LOG_BITS_DEFAULT,
                   nullptr,           0,       hux_pvs_logf,
                   hux_pvs_stderr,    nullptr, 1,
                   "{stderr}"};
    // The handler is the cookie, so it has to live for as long as the log uses this function.
    hux_logf_set(&log, "{hux_log_handler}", hux_log_handler_logf, h);
    hux_log_common(&log, HUX_LOG_FLAG_WARN, nullptr, 0, "fn", "file.c", 3, "[ext] %{8bits}", 5);
    auto lines = lines_of(read_file(path));
    ASSERT_EQ(lines.size(), 1u);
    // Searched and not compared whole, as the time before it varies. The datatype has been applied
    // by then: 5 is already 00000101 when the handler gets the line.
    EXPECT_NE(lines[0].find(" warn [ext] 00000101"), std::string::npos) << lines[0];
    hux_log_handler_destroy(h);
}

using LogHandlerDeathTest = LogHandlerTest;

// gtest runs suites whose names end in DeathTest ahead of the others, which is what the alias
// above provides.
TEST_F(LogHandlerDeathTest, StandardStreamsWithoutTheStdioLockAreFatal)
{
    hux_log_handler *h = create(HUX_LOG_HANDLER_FLAG_TO_STDERR, "");
    // The statement runs in a child process. Taking the lock away there leaves this process as it
    // was, so destroy and the fixture's teardown still work.
    EXPECT_DEATH(
        {
            hux_log_handler_denit();
            hux_log_handler_logf(h, HUX_LOG_FLAG_ERROR, "x\n");
        },
        "null semaphore passed to  hux_sem_take");
    hux_log_handler_destroy(h);
}

// Static because the registry keeps a registered log for the life of the process. The cookie
// starts as null and is filled in by the test before it registers the log.
hux_log basic_a = {"ext_basic_a",
                   HUX_LOG_OPTIONS_DEFAULT,
                   HUX_LOG_BITS_DEFAULT,
                   nullptr,
                   0,
                   hux_pvs_logf,
                   nullptr,
                   nullptr,
                   1,
                   "{stderr}"};

TEST_F(LogHandlerTest, BasicSetUpAttachesEveryRegisteredLogAndDenitReturnsThemToStderr)
{
    basic_a.logf_cookie = hux_pvs_stderr;
    hux_log_register(&basic_a);
    std::string path = dir_.file("basic.log");
    // The null first argument is the syslog ident, and leaving it out keeps syslog out of the
    // flags checked below.
    ASSERT_EQ(hux_log_handler_basic_init_all(nullptr, path.c_str(), 4096, 2), 0);
    EXPECT_EQ(basic_a.logf, hux_log_handler_logf);
    EXPECT_STREQ(basic_a.destination, "{hux_log_handler}");
    // The handler puts its own time on debug log lines, so with the option left on they would
    // carry two.
    EXPECT_EQ(hux_log_option_get(&basic_a, HUX_LOG_OPTION_TIMESTAMP), 0);
    auto *h = static_cast<hux_log_handler *>(basic_a.logf_cookie);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(h->flags & HUX_LOG_HANDLER_FLAG_TO_DBGLOG, 0u);
    EXPECT_EQ(h->max_debug_log_size, 4096u);
    EXPECT_EQ(h->max_debug_logs, 2);
    // The set-up adds stdout only when it is a terminal, so the expected flags depend on how the
    // test is run.
    if (isatty(1) == 1) {
        EXPECT_EQ(h->flags, HUX_LOG_HANDLER_FLAG_TO_DBGLOG | HUX_LOG_HANDLER_FLAG_TO_STDOUT);
    } else {
        EXPECT_EQ(h->flags, HUX_LOG_HANDLER_FLAG_TO_DBGLOG) << "no ident: no syslog";
    }
    hux_log_common(&basic_a, HUX_LOG_FLAG_ERROR, nullptr, 0, "fn", "f.c", 1, "[ext] basic");
    // Read while the handler is still attached: the line has to be in the file without waiting for
    // the shutdown.
    EXPECT_NE(read_file(path).find(" error [ext] basic\n"), std::string::npos);

    hux_log_handler_basic_denit_all();
    EXPECT_EQ(basic_a.logf, hux_pvs_logf);
    EXPECT_EQ(basic_a.logf_cookie, hux_pvs_stderr);
    EXPECT_EQ(hux_log_option_get(&basic_a, HUX_LOG_OPTION_TIMESTAMP), 0)
        << "the time stamp option is not restored";
    EXPECT_STREQ(basic_a.destination, "{hux_log_handler}") << "nor the destination text";
    // The log stays registered after this test, so the option that the shutdown leaves off is put
    // back by hand.
    hux_log_option_set(&basic_a, HUX_LOG_OPTION_TIMESTAMP, 1);
}

} // namespace
