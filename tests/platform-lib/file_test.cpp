// File access on a temporary directory: reads, integer reads, writes,
// sockets that stand in for files, path cutting and the literal paths of
// vexa_file_read_int_max.
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support.hpp"
#include "vexa/file.h"
#include "vexa/status.h"

using vexalib_test::LogCapture;

namespace
{

// Checks the vexa_file_* calls against real files, directories, devices and UNIX sockets. A test
// normally creates its input with put(), passes the returned path through a printf-style format,
// then compares the status, the output arguments and the captured log. Output variables are often
// preset to odd values, so that the checks can tell "left alone" from "written". Failed lookups
// are expected to be silent and to give ST_MISSING, while content that cannot be read or written
// gives ST_INTERNAL. The socket tests add a small server whose thread must be joined between two
// uses.
class FileTest : public vexalib_test::FileFixture
{
};

TEST_F(FileTest, ReadTakesTheFormattedPathAndOneRead)
{
    put("temp3_input", "41000\n");
    char buf[64] = {};
    // Starts at a value no read can give, so the 6 below must come from the call. It counts the
    // five digits and the newline.
    int len = -7;
    EXPECT_EQ(vexa_file_read(buf, sizeof(buf), &len, "%s/temp%d_input", dir.c_str(), 3), ST_OK);
    EXPECT_EQ(len, 6);
    EXPECT_EQ(std::string(buf, 6), "41000\n");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileTest, ReadStopsAtCapacityWithoutMessage)
{
    put("big", "0123456789");
    char buf[8] = {};
    int len = 0;
    // Ten bytes are on file and four are asked for. A file longer than the capacity is a
    // successful short read, not an error.
    EXPECT_EQ(vexa_file_read(buf, 4, &len, "%s/big", dir.c_str()), ST_OK);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(buf[4], 0) << "the destination is not written past the capacity";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileTest, MissingPathIsMissingAndSilent)
{
    char buf[8];
    int len = 0;
    // Stays 99 after the failed integer read, so a caller's default survives a missing file.
    int value = 99;
    EXPECT_EQ(vexa_file_read(buf, sizeof(buf), &len, "%s/nothing", dir.c_str()), ST_MISSING);
    EXPECT_EQ(vexa_file_read_int(&value, "%s/nothing", dir.c_str()), ST_MISSING);
    EXPECT_EQ(value, 99);
    EXPECT_EQ(vexa_file_write_str("x", "%s/nothing", dir.c_str()), ST_MISSING);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileTest, EmptyFileAndDirectoryAreInternalWithMessage)
{
    std::string empty = put("empty", "");
    char buf[8];
    // Preset to 5 so that the 0 shows that the call stores the length even when it fails. An empty
    // file opens normally, and the read of zero bytes is what counts as the failure.
    int len = 5;
    EXPECT_EQ(vexa_file_read(buf, sizeof(buf), &len, "%s", empty.c_str()), ST_INTERNAL);
    EXPECT_EQ(len, 0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] Failed to read input file '" + empty + "'\n");
    EXPECT_EQ(log.lines()[0].flag, HUX_LOG_FLAG_ERROR);

    log.clear();
    // Opening a directory read-only succeeds on Linux and read() then fails, so len receives -1
    // instead of a byte count.
    EXPECT_EQ(vexa_file_read(buf, sizeof(buf), &len, "%s", dir.c_str()), ST_INTERNAL);
    EXPECT_EQ(len, -1) << "a directory opens but cannot be read";
    EXPECT_NE(log.find("Failed to read input file '" + dir + "'"), nullptr);
}

struct IntCase {
    const char *content;
    int value;
};

class FileIntTest : public FileTest, public ::testing::WithParamInterface<IntCase>
{
};

TEST_P(FileIntTest, LeadingDecimalInteger)
{
    std::string path = put("value", GetParam().content);
    // The preset matters for "abc": its expected 0 must be stored by the call, since text without
    // a number is a success with value 0.
    int value = 12345;
    EXPECT_EQ(vexa_file_read_int(&value, "%s", path.c_str()), ST_OK);
    EXPECT_EQ(value, GetParam().value);
}

// Leading blanks, a sign and trailing text are accepted. In the padded row, 31 spaces and the '1'
// fill the 32 bytes, so the '2' is lost and the result is 1. The last value is written as a
// subtraction because 2147483648 by itself does not fit an int.
INSTANTIATE_TEST_SUITE_P(Texts, FileIntTest,
                         ::testing::Values(IntCase{"  42\n", 42}, IntCase{"abc", 0},
                                           IntCase{"-7", -7}, IntCase{"+15 rpm", 15},
                                           // only the first 32 bytes are read
                                           IntCase{"                               12", 1},
                                           IntCase{"2147483647\n", 2147483647},
                                           IntCase{"-2147483648", -2147483647 - 1}));

TEST_F(FileTest, NumbersThatDoNotFitAnIntAreUnreadableContent)
{
    // The first two texts lie one past either end of the int range, the run of nines overflows 64
    // bits too, and 4294967296 is 2^32, which plain truncation to 32 bits would turn into 0.
    for (const char *text :
         {"2147483648", "-2147483649", "99999999999999999999999", "+4294967296"}) {
        std::string path = put("big", text);
        int value = 12345;
        EXPECT_EQ(vexa_file_read_int(&value, "%s", path.c_str()), ST_INTERNAL) << text;
        EXPECT_EQ(value, 12345) << text;
    }
}

TEST_F(FileTest, WritesAreOneCallOfTheWholeText)
{
    std::string path = put("out", "");
    EXPECT_EQ(vexa_file_write_int(-5, "%s", path.c_str()), ST_OK);
    // The text calls write the terminating NUL as well, so "-5" becomes three bytes. The explicit
    // length is needed here, as a std::string built from the bare literal would end before the
    // NUL.
    EXPECT_EQ(contents(path), std::string("-5\0", 3));

    std::string dirfile = put("direction", "");
    EXPECT_EQ(vexa_file_write_str("out\n", "%s/%s", dir.c_str(), "direction"), ST_OK);
    EXPECT_EQ(contents(dirfile), std::string("out\n\0", 5));

    std::string raw = put("raw", "");
    // The raw call writes exactly the given count: a zero byte does not end the data and no
    // terminator is added.
    const unsigned char bytes[] = {0x00, 0xFF, 0x10};
    EXPECT_EQ(vexa_file_write(bytes, 3, "%s", raw.c_str()), ST_OK);
    EXPECT_EQ(contents(raw), std::string("\x00\xFF\x10", 3));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileTest, FailedWriteIsInternalWithMessage)
{
    // /dev/full accepts the open and refuses every write with ENOSPC.
    EXPECT_EQ(vexa_file_write_str("1\n", "/dev/full"), ST_INTERNAL);
    // Since the open succeeded, the status is ST_INTERNAL and not ST_MISSING, and exactly one
    // message is logged.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] Failed to write output file '/dev/full'\n");
}

TEST_F(FileTest, OpenLogsOnlyWhenAsked)
{
    std::string missing = dir + "/missing";
    EXPECT_EQ(vexa_file_open(O_RDONLY, 0, "%s", missing.c_str()), ST_MISSING);
    EXPECT_TRUE(log.lines().empty());

    // The second argument turns the message on without changing the status. The 0x2 in the
    // expected text is O_RDWR, the open flags in hex.
    EXPECT_EQ(vexa_file_open(O_RDWR, 1, "%s", missing.c_str()), ST_MISSING);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] failed to open file " + missing +
                                       " (0x2): " + vexalib_test::errno_text(ENOENT) + "\n");

    std::string present = put("present", "1");
    // On success the return value is the descriptor itself, so the test has to close it.
    int fd = vexa_file_open(O_RDONLY, 1, "%s", present.c_str());
    ASSERT_GE(fd, 0) << "the caller owns the descriptor";
    char c = 0;
    EXPECT_EQ(read(fd, &c, 1), 1);
    EXPECT_EQ(c, '1');
    close(fd);
}

TEST_F(FileTest, CallsCloseWhatTheyOpen)
{
    std::string path = put("v", "3\n");
    std::string empty = put("e", "");
    // Counted after the files are made, so that only the four calls below can change it. They
    // cover a good read, a read that fails after its open, a good write and a write that fails
    // after its open.
    int before = vexalib_test::open_descriptors();
    int value = 0;
    char buf[4];
    int len;
    vexa_file_read_int(&value, "%s", path.c_str());
    vexa_file_read(buf, sizeof(buf), &len, "%s", empty.c_str());
    vexa_file_write_int(4, "%s", path.c_str());
    vexa_file_write_str("x", "/dev/full");
    EXPECT_EQ(vexalib_test::open_descriptors(), before);
}

TEST_F(FileTest, ReadIntMaxKeepsTheLargestFromZero)
{
    std::string a = put("a", "3\n"), b = put("b", "7\n");
    std::string na = put("na", "-3"), nb = put("nb", "-7");
    int value = -1;

    const char *pos[] = {a.c_str(), b.c_str(), nullptr};
    EXPECT_EQ(vexa_file_read_int_max(&value, pos), ST_OK);
    EXPECT_EQ(value, 7);

    // The maximum starts from 0, so -3 and -7 give 0. The 7 left by the previous call also shows
    // that the result is overwritten.
    const char *neg[] = {na.c_str(), nb.c_str(), nullptr};
    EXPECT_EQ(vexa_file_read_int_max(&value, neg), ST_OK);
    EXPECT_EQ(value, 0);

    std::string missing = dir + "/missing";
    // The first file holds 7 and reads well, yet the result is 0: when a later entry fails, the
    // partial maximum is not handed out.
    const char *second_missing[] = {b.c_str(), missing.c_str(), nullptr};
    value = -1;
    EXPECT_EQ(vexa_file_read_int_max(&value, second_missing), ST_MISSING);
    EXPECT_EQ(value, 0);

    // A list ends at its null entry, so this one has nothing to read. That is a bad parameter, as
    // is a null list or a null result pointer.
    const char *empty[] = {nullptr};
    EXPECT_EQ(vexa_file_read_int_max(&value, empty), ST_BAD_PARAM);
    EXPECT_EQ(vexa_file_read_int_max(&value, nullptr), ST_BAD_PARAM);
    EXPECT_EQ(vexa_file_read_int_max(nullptr, pos), ST_BAD_PARAM);
}

TEST_F(FileTest, ReadIntMaxTakesEntriesLiterally)
{
    // A '%' in a list entry is part of the file name, never a conversion
    // that would read (or, with %n, write) through missing arguments.
    std::string odd = put("temp%s%n%d", "9\n");
    std::string plain = put("temp", "4\n");
    // The plain file holds the smaller number, so 9 can only come from opening the file with the
    // odd name.
    const char *paths[] = {plain.c_str(), odd.c_str(), nullptr};
    int value = 0;
    EXPECT_EQ(vexa_file_read_int_max(&value, paths), ST_OK);
    EXPECT_EQ(value, 9);
}

TEST_F(FileTest, LongPathIsCutTo4094Characters)
{
    // Directories of 200 characters until the file name fits exactly.
    std::string p = dir;
    // A single name may have at most 255 characters on common Linux file systems, so the length
    // has to come from nested directories. Each pass adds 201 characters, and the margin of 50
    // keeps room for a file name.
    while (p.size() + 1 + 200 < VEXA_FILE_PATH_MAX - 50) {
        p += "/" + std::string(200, 'd');
        ASSERT_EQ(mkdir(p.c_str(), 0700), 0) << p.size();
    }
    // With a limit of 4094 the loop ends with p between 3843 and 4043 characters, which leaves 50
    // to 250 for this name, within the limit for one component.
    std::string name(VEXA_FILE_PATH_MAX - p.size() - 1, 'f');
    std::string file = p + "/" + name;
    ASSERT_EQ(file.size(), size_t{VEXA_FILE_PATH_MAX});
    std::ofstream(file) << "77\n";

    int value = 0;
    // Cutting at the limit leaves exactly the name of the existing file. A cut one character
    // earlier or later would name a file that does not exist.
    std::string longer = file + "-and-more-that-is-cut-away";
    EXPECT_EQ(vexa_file_read_int(&value, "%s", longer.c_str()), ST_OK);
    EXPECT_EQ(value, 77);
}

// A UNIX-domain stream server on a path: answers one connection with a
// text, or records what the client sent.
class SocketServer
{
  public:
    // bind() creates the socket file at the path. Without listen() the file exists but connections
    // to it are refused, which is the state the tests without a listener need.
    SocketServer(const std::string &path, bool listening) : path_(path)
    {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s", path.c_str());
        EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
        if (listening) {
            EXPECT_EQ(listen(fd_, 1), 0);
        }
    }
    ~SocketServer()
    {
        // The thread uses fd_, so it is joined before the close, and destroying a joinable
        // std::thread would end the program. The join waits in accept() until a client has
        // connected, so each serve_once() needs one connection.
        if (thread_.joinable())
            thread_.join();
        close(fd_);
    }
    void serve_once(std::string answer)
    {
        // An earlier thread must have been joined first, because assigning to a joinable
        // std::thread calls std::terminate. An empty answer selects recording instead of replying.
        thread_ = std::thread([this, answer] {
            int c = accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            if (!answer.empty()) {
                (void)!write(c, answer.data(), answer.size());
            } else {
                char buf[256];
                ssize_t n;
                // Runs until the client closes its end, so the record is complete only if the call
                // under test closes its socket.
                while ((n = read(c, buf, sizeof(buf))) > 0)
                    received_.append(buf, static_cast<size_t>(n));
            }
            close(c);
        });
    }
    std::string received()
    {
        // Joining first makes the thread's appends complete before the text is copied.
        if (thread_.joinable())
            thread_.join();
        return received_;
    }

  private:
    std::string path_;
    int fd_;
    std::thread thread_;
    std::string received_;
};

TEST_F(FileTest, SocketPathIsConnectedTo)
{
    std::string path = dir + "/service";
    SocketServer server(path, true);

    server.serve_once("1234\n");
    int value = 0;
    EXPECT_EQ(vexa_file_read_int(&value, "%s", path.c_str()), ST_OK);
    EXPECT_EQ(value, 1234);
    (void)server.received();

    // The received() call above has joined the first thread, so a second one may be started.
    server.serve_once("");
    EXPECT_EQ(vexa_file_write_int(56, "%s", path.c_str()), ST_OK);
    EXPECT_EQ(server.received(), std::string("56\0", 3));
}

TEST_F(FileTest, SocketWithoutListenerIsMissing)
{
    std::string path = dir + "/deaf";
    SocketServer server(path, false);
    int value = 0;
    int before = vexalib_test::open_descriptors();
    // The socket file is found but the connection is refused. That counts as missing and silent,
    // like a path that does not exist.
    EXPECT_EQ(vexa_file_read_int(&value, "%s", path.c_str()), ST_MISSING);
    EXPECT_EQ(vexalib_test::open_descriptors(), before) << "the socket is closed again";
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileTest, SocketThatCannotBeCreatedIsLogged)
{
    std::string path = dir + "/service";
    SocketServer server(path, false);
    // In a child whose descriptor limit is used up: the lookup works, the
    // socket cannot be made.
    pid_t pid = fork();
    if (pid == 0) {
        LogCapture child_log;
        // dup() returns the lowest unused number. If that is 5, then 0 to 4 are taken, and a limit
        // of 5 allows no number above 4, so the next socket() fails with EMFILE. The fork keeps
        // this limit out of the test process.
        int lowest_free = dup(0);
        close(lowest_free);
        rlimit lim{static_cast<rlim_t>(lowest_free), static_cast<rlim_t>(lowest_free)};
        setrlimit(RLIMIT_NOFILE, &lim);
        int value = 0;
        int rv = vexa_file_read_int(&value, "%s", path.c_str());
        bool logged =
            child_log.text() == "[vexalib] socket: " + vexalib_test::errno_text(EMFILE) + "\n";
        // Failed expectations in the child would not reach the parent, so the exit code carries
        // the result. _exit() also skips the destructors and exit handlers that belong to the
        // parent's run.
        _exit(rv == ST_MISSING && logged ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Checking WIFEXITED first keeps a child killed by a signal from passing as success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
