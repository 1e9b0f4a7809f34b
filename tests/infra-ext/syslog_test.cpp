// Syslog output of the log handler, checked where it arrives: a datagram
// socket bound at /dev/log inside a private mount namespace of one thread.

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/log_enums.h"
#include "hux/log.h"
#include "hux/log_control.h"
#include "hux/log_handler.h"

namespace
{

// Logs through a handler and checks the datagrams that reach a private /dev/log, both their
// priority and their text. The logging calls are passed as a body to capture_syslog, which runs
// them in a worker thread, drains the socket and returns a SyslogCapture after the join. A failed
// set-up leaves the datagram list empty, just as a silent handler would, so
// SKIP_WITHOUT_SYSLOG_SOCKET has to come before the first check of that list.
struct Datagram {
    int priority;
    std::string text;
};

struct SyslogCapture {
    std::string unavailable; // why the socket could not be set up; empty when it was
    std::vector<Datagram> datagrams;
};

// Runs body in a thread that sees its own /dev (a fresh tmpfs) with a datagram
// socket at /dev/log, and returns what arrived there. The rest of the process
// keeps the real /dev.
SyslogCapture capture_syslog(const std::function<void()> &body)
{
    SyslogCapture result;
    // unshare changes the mount namespace of the calling thread alone, and the private /dev goes
    // away with the thread. Capturing by reference is fine because the join comes before result is
    // returned.
    std::thread worker([&] {
        if (unshare(CLONE_NEWNS) != 0) {
            result.unavailable = std::string("unshare(CLONE_NEWNS): ") + strerror(errno);
            return;
        }
        // The tree is made private first. On a system with shared mounts, the tmpfs would
        // otherwise propagate back and cover the real /dev of the whole machine.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/dev", "tmpfs", 0, "size=64k,mode=755") != 0) {
            result.unavailable = std::string("private /dev: ") + strerror(errno);
            return;
        }
        const int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un addr = {};
        addr.sun_family = AF_UNIX;
        strcpy(addr.sun_path, "/dev/log");
        // Either failing call ends up here. The fresh tmpfs is empty, so no older /dev/log can
        // make bind fail with "address in use".
        if (sock < 0 || bind(sock, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            result.unavailable = std::string("bind /dev/log: ") + strerror(errno);
            return;
        }
        closelog(); // a connection made before belongs to another socket
        body();
        char buf[2048];
        // Everything sent by body is already queued when it returns, so the loop need not wait:
        // once the queue is empty, recv fails and the loop ends.
        for (;;) {
            // One byte is kept back for the terminator, so a longer datagram is cut to 2047
            // characters.
            const ssize_t n = recv(sock, buf, sizeof buf - 1, MSG_DONTWAIT);
            if (n <= 0) {
                break;
            }
            buf[n] = '\0';
            Datagram d = {-1, buf};
            // The priority is the number in angle brackets at the front: "<157>" gives 157, which
            // is LOG_LOCAL3 (152) with LOG_NOTICE (5). Without such a prefix it stays -1.
            sscanf(buf, "<%d>", &d.priority);
            result.datagrams.push_back(d);
        }
        // The syslog connection belongs to the process, not the thread. Closing it makes later
        // calls connect to the real /dev/log again.
        closelog();
        close(sock);
    });
    worker.join();
    return result;
}

class SyslogTest : public ext_test::RuntimeTest
{
  protected:
    // Fields other than the flags and the facility stay zero, so the handler gets no debug log
    // name.
    hux_log_handler *create(uint32_t flags, int facility)
    {
        hux_log_handler config = {};
        config.flags = flags;
        config.syslog_facility = facility;
        return hux_log_handler_create(&config);
    }
};

// A macro, because GTEST_SKIP returns from the function it stands in; inside a helper function it
// would leave the test running.
#define SKIP_WITHOUT_SYSLOG_SOCKET(capture)                                                        \
    do {                                                                                           \
        if (!(capture).unavailable.empty()) {                                                      \
            GTEST_SKIP() << "cannot bind a private /dev/log (needs root and mount namespaces): "   \
                         << (capture).unavailable;                                                 \
        }                                                                                          \
    } while (0)

TEST_F(SyslogTest, OnlySyslogFlagsArriveWithFacilityAndLevel)
{
    hux_log_handler *h = create(HUX_LOG_HANDLER_FLAG_TO_SYSLOG, LOG_LOCAL3);
    SyslogCapture cap = capture_syslog([h] {
        // Each flag is logged with its own number in the text, so a datagram shows which flag
        // produced it.
        for (int flag = 0; flag < HUX_LOG_FLAG_COUNT; flag++) {
            const std::string line = "[ext] flag " + std::to_string(flag) + "\n";
            hux_log_handler_logf(h, flag, line.c_str());
        }
    });
    SKIP_WITHOUT_SYSLOG_SOCKET(cap);
    // Fatal on purpose: the loop below indexes eight elements.
    ASSERT_EQ(cap.datagrams.size(), 8u) << "syslog_emerg .. syslog_debug only";
    for (int level = 0; level < 8; level++) {
        const Datagram &d = cap.datagrams[static_cast<size_t>(level)];
        EXPECT_EQ(d.priority, LOG_LOCAL3 | level) << d.text;
        // Flags 10 to 17 stand for levels 0 to 7. Datagram 3, for example, must hold "[ext] flag
        // 13" with priority 152 | 3 = 155.
        const std::string expected = "[ext] flag " + std::to_string(level + 10);
        EXPECT_NE(d.text.find(expected), std::string::npos) << d.text;
    }
    hux_log_handler_destroy(h);
}

TEST_F(SyslogTest, ErrorNeverGoesToSyslogButSyslogWarnDoes)
{
    hux_log_handler *h = create(HUX_LOG_HANDLER_FLAG_TO_SYSLOG, LOG_USER);
    SyslogCapture cap = capture_syslog([h] {
        hux_log_handler_logf(h, HUX_LOG_FLAG_ERROR, "[ext] plain error\n");
        hux_log_handler_logf(h, HUX_LOG_FLAG_SYSLOG_WARN, "[ext] warning for syslog\n");
        // This flag has a syslog level, but a message of a bare newline must not produce a
        // datagram. The count of one below covers this as well as the plain error.
        hux_log_handler_logf(h, HUX_LOG_FLAG_SYSLOG_ERROR, "\n");
    });
    SKIP_WITHOUT_SYSLOG_SOCKET(cap);
    ASSERT_EQ(cap.datagrams.size(), 1u);
    EXPECT_EQ(cap.datagrams[0].priority, LOG_USER | LOG_WARNING);
    EXPECT_NE(cap.datagrams[0].text.find("[ext] warning for syslog"), std::string::npos);
    hux_log_handler_destroy(h);
}

TEST_F(SyslogTest, NothingArrivesWithoutTheSyslogTarget)
{
    ext_test::TempDir dir;
    hux_log_handler config = {};
    config.flags = HUX_LOG_HANDLER_FLAG_TO_DBGLOG;
    const std::string path = dir.file("debug.log");
    // The field is a plain char pointer, hence the cast. path is declared before the handler and
    // outlives it.
    config.debug_log_name = const_cast<char *>(path.c_str());
    config.max_debug_log_size = 1 << 20;
    hux_log_handler *h = hux_log_handler_create(&config);
    SyslogCapture cap = capture_syslog(
        [h] { hux_log_handler_logf(h, HUX_LOG_FLAG_SYSLOG_CRIT, "[ext] critical\n"); });
    SKIP_WITHOUT_SYSLOG_SOCKET(cap);
    EXPECT_TRUE(cap.datagrams.empty());
    // The message must be in the debug log, which shows that it was handled and only the syslog
    // target was absent.
    EXPECT_NE(ext_test::read_file(path).find(" syslog_crit [ext] critical"), std::string::npos);
    hux_log_handler_destroy(h);
}

TEST_F(SyslogTest, BasicSetUpOffATerminalLogsToTheDaemonFacilityUnderItsIdent)
{
    if (isatty(1) == 1) {
        GTEST_SKIP() << "standard output is a terminal: the basic set-up writes there instead";
    }
    // Static, so the address given to hux_log_register stays valid after the test returns.
    static hux_log basic_log = {"ext_syslog_basic",
                                HUX_LOG_OPTIONS_DEFAULT,
                                HUX_LOG_BITS_DEFAULT,
                                nullptr,
                                0,
                                hux_pvs_logf,
                                nullptr,
                                nullptr,
                                1,
                                "{stderr}"};
    basic_log.logf_cookie = hux_pvs_stderr;
    hux_log_register(&basic_log);
    SyslogCapture cap = capture_syslog([] {
        // Set-up, messages and tear-down all run inside the body, so any connection they open
        // leads to the private socket.
        hux_log_handler_basic_init_all("hux-ext-test", nullptr, 0, 0);
        hux_log_common(&basic_log, HUX_LOG_FLAG_SYSLOG_NOTICE, nullptr, 0, "fn", "f.c", 1,
                       "[ext] notice %d", 42);
        hux_log_common(&basic_log, HUX_LOG_FLAG_INFO, nullptr, 0, "fn", "f.c", 1, "[ext] info");
        hux_log_handler_basic_denit_all();
    });
    // Turns the time stamp back on for this log. It stands before the skip macro so that a skipped
    // run does it too.
    hux_log_option_set(&basic_log, HUX_LOG_OPTION_TIMESTAMP, 1);
    SKIP_WITHOUT_SYSLOG_SOCKET(cap);
    ASSERT_EQ(cap.datagrams.size(), 1u);
    EXPECT_EQ(cap.datagrams[0].priority, LOG_DAEMON | LOG_NOTICE);
    // The message is searched for together with the ident and process id, so anything printed
    // between them makes the check fail.
    const std::string ident = "hux-ext-test[" + std::to_string(getpid()) + "]: ";
    EXPECT_NE(cap.datagrams[0].text.find(ident + "[ext] notice 42"), std::string::npos)
        << cap.datagrams[0].text << " (no time stamp in front of the message either)";
}

} // namespace
