// Log objects: defaults, line format and options, flags, custom flags, rate
// limiting in the call path, colours, environment settings, registry, syslog
// level names.

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "hux/datatype_registry.h"
#include "hux/log.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "test_support.h"

namespace
{

using coretest::buffer_stream;

// The text is copied into a std::string, so a test can look at it after the output call has
// returned.
struct captured_line {
    int flag;
    std::string text;
};

// The cookie is the vector address that make_log stores next to this function, and the two must be
// set together.
void capture_logf(void *cookie, int flag, const char *line)
{
    static_cast<std::vector<captured_line> *>(cookie)->push_back({flag, line});
}

// A datatype whose formatter counts its calls, to see whether a message was
// formatted at all.
int format_calls = 0;
// Takes exactly one int through the list pointer, so the conversion after it in the same message
// goes on with the next argument.
int counting_to_string(hux_datatype_context *, va_list *args, char **slot)
{
    format_calls++;
    *slot = hux_fstrdup("#%d", va_arg(*args, int));
    return 0;
}

// A log object as the module macro makes it, but writing into the test.
hux_log make_log(const char *name, std::vector<captured_line> *lines)
{
    // The initialiser is positional: name, options, common flags, custom map, custom flags, output
    // function, its cookie, next link, environment-read mark, destination. The mark starts at 0,
    // so the first check of a flag still reads the environment for this name.
    hux_log log = {name,
                   HUX_LOG_OPTIONS_DEFAULT,
                   HUX_LOG_BITS_DEFAULT,
                   nullptr,
                   0,
                   capture_logf,
                   lines,
                   nullptr,
                   0,
                   "{test}"};
    return log;
}

// GoogleTest builds a new fixture object for each test, so lines starts empty every time, while
// the counted datatype is registered once for the whole suite.
class Log : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        hux_datatype_register(0, "coretest_counted", "counted", nullptr, counting_to_string,
                              nullptr);
    }
    static void TearDownTestSuite() { hux_datatype_unregister(0, "coretest_counted"); }
    std::vector<captured_line> lines;
};

TEST_F(Log, RuntimeLogHasTheModuleDefaults)
{
    EXPECT_STREQ(__hux_log_hux__.name, "hux");
    EXPECT_EQ(__hux_log_hux__.options, 9u);
    // The mask lets the log carry further bits and checks only that the default ones are all
    // present.
    EXPECT_EQ(__hux_log_hux__.common_flags & 0x3FD9Fu, 0x3FD9Fu);
    EXPECT_EQ(__hux_log_hux__.custom_map, nullptr);
    EXPECT_EQ(__hux_log_hux__.logf, hux_pvs_logf);
    EXPECT_EQ(__hux_log_hux__.logf_cookie, hux_pvs_stderr);
    EXPECT_STREQ(__hux_log_hux__.destination, "{stderr}");
}

// "MM-DD hh:mm:ss.uuuuuu " at the start of a line.
bool starts_with_stamp(const std::string &line)
{
    // A '0' in the shape stands for one digit; every other character must match itself. Only the
    // form is checked, not whether the month or hour is in range.
    const char *shape = "00-00 00:00:00.000000 ";
    size_t n = std::strlen(shape);
    // The length check comes first because the loop indexes the line up to the length of the
    // shape.
    if (line.size() < n)
        return false;
    for (size_t i = 0; i < n; i++) {
        bool digit = line[i] >= '0' && line[i] <= '9';
        if (shape[i] == '0' ? !digit : line[i] != shape[i])
            return false;
    }
    return true;
}
// Five characters of date, a space, fifteen of time and a closing space make 22, the length of the
// shape above.
constexpr size_t stamp_length = 22;

// One call of hux_log_common: the options and flag going in, and the line expected to come out.
struct format_case {
    uint32_t options;
    int flag;
    bool stamped;
    const char *rest; // the line after the time stamp
};

TEST_F(Log, LineFormatFollowsTheOptions)
{
    // The parts keep a fixed order: time stamp, message, function, file with line number, newline.
    // Each option bit is tried alone first, to show that it adds its own part and nothing else.
    const format_case cases[] = {
        {0, HUX_LOG_FLAG_ERROR, false, "[m] failed 7\n"},
        {HUX_LOG_OPTION_BIT_ENABLE, HUX_LOG_FLAG_ERROR, false, "[m] failed 7\n"},
        {HUX_LOG_OPTION_BIT_TIMESTAMP, HUX_LOG_FLAG_ERROR, true, "[m] failed 7\n"},
        {HUX_LOG_OPTION_BIT_FUNC, HUX_LOG_FLAG_ERROR, false, "[m] failed 7 [fan_get]\n"},
        {HUX_LOG_OPTION_BIT_FILE_LINE, HUX_LOG_FLAG_ERROR, false, "[m] failed 7 [fan.c:42]\n"},
        {HUX_LOG_OPTION_BIT_FUNC | HUX_LOG_OPTION_BIT_FILE_LINE, HUX_LOG_FLAG_WARN, false,
         "[m] failed 7 [fan_get] [fan.c:42]\n"},
        {HUX_LOG_OPTIONS_DEFAULT | HUX_LOG_OPTION_BIT_FUNC | HUX_LOG_OPTION_BIT_FILE_LINE,
         HUX_LOG_FLAG_INFO, true, "[m] failed 7 [fan_get] [fan.c:42]\n"},
        // fatal always carries the source position; msg does not.
        {0, HUX_LOG_FLAG_FATAL, false, "[m] failed 7 [fan.c:42]\n"},
        {0, HUX_LOG_FLAG_MSG, false, "[m] failed 7\n"},
    };
    for (const format_case &c : cases) {
        SCOPED_TRACE(c.rest);
        // The cases share the fixture's vector, so without this the second case would already find
        // two lines.
        lines.clear();
        hux_log log = make_log("coretest_format", &lines);
        log.options = c.options;
        // The null and the 0 after the flag stand where a rate limiter and the current time go, so
        // nothing is held back here.
        hux_log_common(&log, c.flag, nullptr, 0, "fan_get", "fan.c", 42, "[m] failed %d", 7);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].flag, c.flag);
        const std::string &text = lines[0].text;
        // Compared with the expected bool, so an unexpected stamp fails just as a missing one
        // does.
        EXPECT_EQ(starts_with_stamp(text), c.stamped) << text;
        EXPECT_EQ(text.substr(c.stamped ? stamp_length : 0), c.rest);
    }
}

// Lines of every length are handed over whole: short ones, and messages,
// function names and file names longer than any room set aside for a line.
TEST_F(Log, LinesOfEveryLengthAreWrittenWhole)
{
    // Function and file name grow with the message: 20000 gives a function of 10000 characters and
    // a file name of 6666. Length 0 leaves all three empty and must give "[m] |5#6 [] [:77]" and a
    // newline.
    for (size_t length : {size_t{0}, size_t{1}, size_t{500}, size_t{1100}, size_t{20000}}) {
        SCOPED_TRACE(length);
        lines.clear();
        hux_log log = make_log("coretest_long", &lines);
        log.options = HUX_LOG_OPTION_BIT_FUNC | HUX_LOG_OPTION_BIT_FILE_LINE;
        const std::string text(length, 'x');
        const std::string function(length / 2, 'f');
        const std::string file(length / 3, 'c');
        // The typed conversion follows %d without a space and takes the 6, so the long text, the
        // number and the datatype share one argument list.
        hux_log_common(&log, HUX_LOG_FLAG_ERROR, nullptr, 0, function.c_str(), file.c_str(), 77,
                       "[m] %s|%d%{coretest_counted}", text.c_str(), 5, 6);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "[m] " + text + "|5#6 [" + function + "] [" + file + ":77]\n");
    }
}

TEST_F(Log, TypedConversionsWorkInMessages)
{
    hux_log log = make_log("coretest_typed", &lines);
    log.options = 0;
    // The datatype takes the 3 and %d the 4. If the formatter did not move the shared list on, the
    // last number would be 3 again.
    hux_log_common(&log, HUX_LOG_FLAG_ERROR, nullptr, 0, "f", "f.c", 1,
                   "[m] %s %{coretest_counted} %d", "psu", 3, 4);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "[m] psu #3 4\n");
}

TEST_F(Log, DefaultFlagsPassErrorsAndDropVerbose)
{
    hux_log log = make_log("coretest_defaults", &lines);
    // The first check on a new log also reads its environment settings; the later ones use the
    // stored bits.
    EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_ERROR), 1);
    EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_VERBOSE), 0);
    EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_TRACE), 0);
    EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_FTRACE), 0);
    // The setting "all" fills 0x3FFFF, eighteen bits, so 40 lies far beyond the flags and is
    // answered with 0.
    EXPECT_EQ(hux_log_enabled(&log, 40), 0) << "no such flag";
    EXPECT_EQ(hux_log_enabled(nullptr, HUX_LOG_FLAG_ERROR), 0);
    hux_log_common(&log, HUX_LOG_FLAG_ERROR, nullptr, 0, "f", "f.c", 1, "[m] shown");
    hux_log_common(&log, HUX_LOG_FLAG_VERBOSE, nullptr, 0, "f", "f.c", 1, "[m] hidden");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("[m] shown"), std::string::npos);
}

TEST_F(Log, DisabledFlagFormatsAndAllocatesNothing)
{
    // The log writes to a buffer stream: a formatted message would show in the
    // stream's request counter, and its typed conversion in format_calls.
    buffer_stream out;
    // The cookie is null at first, and capture_logf would use it as a vector, so function and
    // cookie are both replaced before the first message.
    hux_log log = make_log("coretest_quiet", nullptr);
    log.logf = hux_pvs_logf;
    log.logf_cookie = out.get();
    // The counter is shared by all tests in this file and keeps its value between them, so it is
    // set back before use.
    format_calls = 0;
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_VERBOSE, "[m] %{coretest_counted}", 1);
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_TRACE, "[m] %{coretest_counted}", 2);
    EXPECT_EQ(format_calls, 0);
    // Both messages were off, so the stream received no request at all, not even an empty one.
    EXPECT_EQ(out.get()->counter, 0);
    // The same call with a flag that is on proves that the two zeros above come from the flag and
    // not from a datatype or stream that never works.
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_INFO, "[m] %{coretest_counted}", 3);
    EXPECT_EQ(format_calls, 1);
    EXPECT_GT(out.get()->counter, 0);
}

// Once a log's settings are read, the log macros test the flag themselves:
// a message that is off costs no call and its arguments are not evaluated;
// msg and fatal still go out, and a log without output function takes
// nothing.
int evaluated = 0;
// Returns 1, 2, 3 and so on, so the number in a printed line also tells how many arguments were
// evaluated before it.
int next_value()
{
    return ++evaluated;
}

TEST_F(Log, MacrosSkipAMessageThatIsOffWithoutEvaluatingIt)
{
    hux_log log = make_log("coretest_inline", &lines);
    log.options = 0;
    // Marks the settings as read, which lets the macros decide by themselves. With 0 here the
    // library would be called and next_value would run even for messages that are off.
    log.env_initialised = 1;
    evaluated = 0;
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_VERBOSE, "[m] %d", next_value());
    HUX_LOG_CUSTOM(&log, 3, "[m] %d", next_value());
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(lines.empty());
    // With all common bits cleared, msg and fatal take the values 1 and 2, and the error message
    // is skipped without taking one. That is why the custom message below prints 3.
    log.common_flags = 0;
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_MSG, "[m] msg %d", next_value());
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_FATAL, "[m] fatal %d", next_value());
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_ERROR, "[m] error %d", next_value());
    log.custom_flags = 1u << 3;
    HUX_LOG_CUSTOM(&log, 3, "[m] custom %d", next_value());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "[m] msg 1\n");
    // The fatal line ends with the position of the macro in this source, which changes with every
    // edit, so only its beginning is compared. rfind with position 0 works as a test for a prefix.
    EXPECT_EQ(lines[1].text.rfind("[m] fatal 2 [", 0), 0u) << lines[1].text;
    EXPECT_EQ(lines[2].text, "[m] custom 3\n");
    // Without an output function even fatal is skipped before its argument is evaluated, and a
    // null log is treated the same way, so the count stays at 3.
    log.logf = nullptr;
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_FATAL, "[m] %d", next_value());
    HUX_LOG_COMMON(nullptr, HUX_LOG_FLAG_FATAL, "[m] %d", next_value());
    EXPECT_EQ(evaluated, 3);
}

TEST_F(Log, MsgAndFatalIgnoreTheFlagBits)
{
    hux_log log = make_log("coretest_always", &lines);
    // Cleared so that the first two messages can only get through by their kind. The error
    // message, sent in the same way, is the one that depends on its bit.
    log.common_flags = 0;
    log.options = 0;
    hux_log_common(&log, HUX_LOG_FLAG_MSG, nullptr, 0, "f", "f.c", 3, "[m] hello");
    hux_log_common(&log, HUX_LOG_FLAG_FATAL, nullptr, 0, "f", "f.c", 3, "[m] bye");
    hux_log_common(&log, HUX_LOG_FLAG_ERROR, nullptr, 0, "f", "f.c", 3, "[m] dropped");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "[m] hello\n");
    // The options are 0, so the position comes from the fatal flag alone.
    EXPECT_EQ(lines[1].text, "[m] bye [f.c:3]\n");
}

TEST_F(Log, WithoutOutputFunctionNothingIsWrittenOrFormatted)
{
    hux_log log = make_log("coretest_mute", &lines);
    log.logf = nullptr;
    format_calls = 0;
    // The error bit is on by default, yet the answer is 0, because a flag counts as enabled only
    // when the log can write.
    EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_ERROR), 0);
    // Fatal and msg are the two kinds that ignore the flag bits, so if these are not formatted,
    // the missing output function must be what stops them.
    hux_log_common(&log, HUX_LOG_FLAG_FATAL, nullptr, 0, "f", "f.c", 1, "%{coretest_counted}", 1);
    hux_log_common(&log, HUX_LOG_FLAG_MSG, nullptr, 0, "f", "f.c", 1, "%{coretest_counted}", 1);
    EXPECT_EQ(format_calls, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(Log, CustomMessagesGoOutWithFlagInfo)
{
    hux_log log = make_log("coretest_custom", &lines);
    log.options = 0;
    // A custom flag number is a bit position: 5 stands for 0x20, so 4, which is 0x10, stays off.
    log.custom_flags = 1u << 5;
    EXPECT_EQ(hux_log_custom_enabled(&log, 5), 1);
    EXPECT_EQ(hux_log_custom_enabled(&log, 4), 0);
    EXPECT_EQ(hux_log_custom_enabled(nullptr, 5), 0);
    hux_log_custom(&log, 5, nullptr, 0, "f", "f.c", 1, "[m] custom %d", 5);
    hux_log_custom(&log, 4, nullptr, 0, "f", "f.c", 1, "[m] custom %d", 4);
    ASSERT_EQ(lines.size(), 1u);
    // The output function gets a common flag, not the custom number, so a custom message arrives
    // there like an info message.
    EXPECT_EQ(lines[0].flag, HUX_LOG_FLAG_INFO);
    EXPECT_EQ(lines[0].text, "[m] custom 5\n");
}

TEST_F(Log, RateLimiterInTheCallPath)
{
    hux_log log = make_log("coretest_limited", &lines);
    hux_ratelimiter limiter;
    // With an interval of 1000000, the first message at 5000000 passes, and the two others at the
    // same time are held back. The one at 6000000, exactly one interval later, passes again.
    hux_ratelimiter_init(&limiter, 1000000, 0, nullptr);
    for (int i = 0; i < 3; i++)
        hux_log_common(&log, HUX_LOG_FLAG_ERROR, &limiter, 5000000, "f", "f.c", 1, "[m] %d", i);
    hux_log_common(&log, HUX_LOG_FLAG_ERROR, &limiter, 6000000, "f", "f.c", 1, "[m] later");
    // custom_flags is 0, so this message is dropped by its flag and adds no third line, whatever
    // the limiter would say.
    hux_log_custom(&log, 0, &limiter, 6000000, "f", "f.c", 1, "[m] custom off anyway");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("[m] 0"), std::string::npos);
    EXPECT_NE(lines[1].text.find("[m] later"), std::string::npos);
}

// A buffer stream that claims to be a terminal.
int yes_a_terminal(hux_pvs *)
{
    return 1;
}

TEST_F(Log, ColoursOnlyOnATerminal)
{
    // The tables hold the escape sequence expected before the line: 1;31 is bold red, 0;31 plain
    // red and 0;33 yellow.
    struct colour_case {
        int flag;
        const char *colour; // null: none
    } cases[] = {
        {HUX_LOG_FLAG_MSG, nullptr},
        {HUX_LOG_FLAG_FATAL, "\033[1;31m"},
        {HUX_LOG_FLAG_ERROR, "\033[0;31m"},
        {HUX_LOG_FLAG_WARN, "\033[0;33m"},
        {HUX_LOG_FLAG_INFO, nullptr},
        {HUX_LOG_FLAG_INTERNAL, "\033[0;31m"},
        {HUX_LOG_FLAG_BUG, "\033[0;31m"},
        {HUX_LOG_FLAG_SYSLOG_EMERG, "\033[1;31m"},
        {HUX_LOG_FLAG_SYSLOG_CRIT, "\033[1;31m"},
        {HUX_LOG_FLAG_SYSLOG_ERROR, "\033[0;31m"},
        {HUX_LOG_FLAG_SYSLOG_WARN, "\033[0;33m"},
        {HUX_LOG_FLAG_SYSLOG_DEBUG, nullptr},
    };
    for (const colour_case &c : cases) {
        SCOPED_TRACE(c.flag);
        buffer_stream terminal;
        // Replaces the stream's terminal test, so the colour path can run while the output still
        // lands in a buffer.
        terminal.get()->isatty = yes_a_terminal;
        hux_pvs_logf(terminal.get(), c.flag, "line\n");
        // The colour is set back to the default foreground after the line's own newline, so the
        // reset is the very last thing written. A flag without a colour gets no reset either.
        std::string expected = c.colour ? std::string(c.colour) + "line\n\033[39m" : "line\n";
        EXPECT_EQ(terminal.text(), expected);

        buffer_stream plain; // no terminal test: never coloured
        hux_pvs_logf(plain.get(), c.flag, "line\n");
        EXPECT_EQ(plain.text(), "line\n");
    }
}

TEST_F(Log, FileStreamGetsNoEscapes)
{
    // Warn is used below because it is coloured on a terminal; a flag without colour would prove
    // nothing here.
    std::string path = ::testing::TempDir() + "infra_core_log_file";
    hux_pvs *file = hux_pvs_fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    hux_log log = make_log("coretest_file", nullptr);
    log.logf = hux_pvs_logf;
    log.logf_cookie = file;
    log.options = 0;
    hux_log_common(&log, HUX_LOG_FLAG_WARN, nullptr, 0, "f", "f.c", 1, "[m] warm");
    // The stream is destroyed before the file is opened for reading, so that the whole line has
    // been written by then.
    hux_pvs_destroy(file);
    FILE *in = std::fopen(path.c_str(), "r");
    ASSERT_NE(in, nullptr);
    char text[64] = {};
    // Room is kept for a final zero, and the string is built from the count read, so a stray
    // escape or zero byte would show up in the comparison.
    size_t got = std::fread(text, 1, sizeof(text) - 1, in);
    std::fclose(in);
    std::remove(path.c_str());
    EXPECT_EQ(std::string(text, got), "[m] warm\n");
}

TEST_F(Log, DefaultOutputIsStandardError)
{
    ::testing::internal::CaptureStderr();
    // The capture starts before the message and is ended by fetching the text, so only output
    // between the two calls is compared.
    hux_log log = make_log("coretest_stderr", nullptr);
    log.logf = hux_pvs_logf;
    log.logf_cookie = hux_pvs_stderr;
    log.options = 0;
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_ERROR, "[m] to stderr %d", 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    // Coloured only when standard error is a terminal; captured it is a file.
    EXPECT_EQ(err, "[m] to stderr 1\n");
}

// Environment settings.
class LogEnvironment : public ::testing::Test
{
  protected:
    // Environment variables belong to the process, so each one set by a test is removed again.
    // Removing a name twice does no harm.
    void TearDown() override
    {
        for (const std::string &name : set_)
            unsetenv(name.c_str());
    }
    // Tests set variables through this method, since one set directly would not be on the list
    // that TearDown clears. The last argument of setenv replaces a value that is already there.
    void set(const std::string &name, const char *value)
    {
        setenv(name.c_str(), value, 1);
        set_.push_back(name);
    }
    std::vector<std::string> set_;
};

struct env_case {
    const char *value;
    uint32_t added; // common bits beyond the defaults
};

TEST_F(LogEnvironment, FlagNamesMatchAsSubstrings)
{
    // Names are searched inside the value, with no separator needed. So "ftrace" also turns on
    // trace, which it contains, while "Verbose" fails on its capital letter.
    const env_case cases[] = {
        {"syslog_error", 0}, // error is on by default already
        {"verbose", HUX_LOG_BIT_VERBOSE},
        {"ftrace", HUX_LOG_BIT_FTRACE | HUX_LOG_BIT_TRACE},
        {"xx,verbose;trace", HUX_LOG_BIT_VERBOSE | HUX_LOG_BIT_TRACE},
        {"all", HUX_LOG_BIT_VERBOSE | HUX_LOG_BIT_TRACE | HUX_LOG_BIT_FTRACE},
        {"Verbose", 0},
        {"", 0},
    };
    int n = 0;
    for (const env_case &c : cases) {
        SCOPED_TRACE(c.value);
        // Each case gets its own variable, such as coretest_envf0_log_flags. The log below keeps a
        // pointer into this string, which must therefore live as long as the log.
        std::string name = "coretest_envf" + std::to_string(n++);
        set(name + "_log_flags", c.value);
        hux_log log = {name.c_str(),
                       HUX_LOG_OPTIONS_DEFAULT,
                       HUX_LOG_BITS_DEFAULT,
                       nullptr,
                       0,
                       hux_pvs_logf,
                       hux_pvs_none,
                       nullptr,
                       0,
                       "{none}"};
        // This call makes the log read its variable, so it has to come before the fields are
        // compared.
        EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_ERROR), 1);
        EXPECT_EQ(log.env_initialised, 1);
        EXPECT_EQ(log.common_flags, HUX_LOG_BITS_DEFAULT | c.added);
        // Flags and options come from two separate variables, so setting the flags leaves the
        // options as they were.
        EXPECT_EQ(log.options, HUX_LOG_OPTIONS_DEFAULT);
    }
}

TEST_F(LogEnvironment, SettingsOnlyAddToTheLogAndAreReadOnce)
{
    set("coretest_envonce_log_flags", "syslog_error");
    // Options and flags start at 0, so every bit found afterwards must have come from the
    // environment.
    hux_log log = {"coretest_envonce", 0,       0, nullptr, 0, hux_pvs_logf,
                   hux_pvs_none,       nullptr, 0, "{none}"};
    EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_SYSLOG_ERROR), 1);
    // "syslog_error" also contains "error", so a single word turns on two bits.
    EXPECT_EQ(log.common_flags, HUX_LOG_BIT_ERROR | HUX_LOG_BIT_SYSLOG_ERROR);
    log.common_flags = 0; // changed at run time: the environment is not read again
    EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_ERROR), 0);
}

TEST_F(LogEnvironment, OptionsAndCustomFlags)
{
    // The values 7, 3 and 9 differ from the positions 0, 1 and 2 on purpose, so a bit taken from
    // the value would be noticed. The entry with a null name ends the map.
    static const hux_map_si custom[] = {
        {"fan_poll", 7}, {"led_write", 3}, {"psu", 9}, {nullptr, 0}};
    set("coretest_envo_log_options", "func,file_line");
    set("coretest_envo_log_flags", "led_write");
    // Registered logs stay in the registry for good: static storage.
    static hux_log log = {"coretest_envo", 0,       0,       custom, 0,
                          hux_pvs_logf,    nullptr, nullptr, 0,      "{none}"};
    hux_log_register(&log); // registration reads the environment too
    EXPECT_EQ(log.env_initialised, 1);
    EXPECT_EQ(log.options, HUX_LOG_OPTION_BIT_FUNC | HUX_LOG_OPTION_BIT_FILE_LINE);
    // led_write stands at position 1 and gives 0x2. Its value 3 would have given 0x8.
    EXPECT_EQ(log.custom_flags, 1u << 1) << "the bit is the entry's position";

    set("coretest_enva_log_options", "all");
    set("coretest_enva_log_flags", "all");
    // This log is only queried and never registered, so it may live on the stack.
    hux_log all = {"coretest_enva", 0,       0, custom,  0, hux_pvs_logf,
                   hux_pvs_none,    nullptr, 0, "{none}"};
    EXPECT_EQ(hux_log_custom_enabled(&all, 2), 1);
    EXPECT_EQ(all.options, 0xFu);
    EXPECT_EQ(all.common_flags, 0x3FFFFu);
    // Three named entries give three bits, 0x7; the closing null entry adds none.
    EXPECT_EQ(all.custom_flags, 0x7u);
}

// Before a log's settings are read the macros leave the decision to the
// library, which reads them first: a flag that only the environment turns on
// is written by the first message.
TEST_F(LogEnvironment, MacrosReadTheSettingsAtTheFirstMessage)
{
    set("coretest_envmacro_log_flags", "verbose");
    // This fixture has no vector of its own, so the test brings one; it must outlive the log that
    // points to it.
    std::vector<captured_line> lines;
    hux_log log = make_log("coretest_envmacro", &lines);
    log.options = 0;
    // Verbose is off in the defaults and env_initialised is still 0, so a macro that looked only
    // at the bits would lose this message.
    HUX_LOG_COMMON(&log, HUX_LOG_FLAG_VERBOSE, "[m] verbose %d", 1);
    EXPECT_EQ(log.env_initialised, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "[m] verbose 1\n");
}

TEST_F(LogEnvironment, VariableNameIsCutAt63Characters)
{
    std::string name(60, 'n'); // "<name>_log_flags" is 70 characters long
    // The 60 letters leave room for three more characters, so the variable that is read ends in
    // "_lo".
    std::string cut = (name + "_log_flags").substr(0, 63);
    set(cut, "verbose");
    hux_log log = {name.c_str(), 0,       0, nullptr, 0, hux_pvs_logf,
                   hux_pvs_none, nullptr, 0, "{none}"};
    // The log starts without any bits, so a 1 here can only come from the shortened variable.
    EXPECT_EQ(hux_log_enabled(&log, HUX_LOG_FLAG_VERBOSE), 1);
}

TEST(LogRegistry, RegisterOnceFindNewest)
{
    // Registration links the object itself into the list, so both logs are static and stay valid
    // after the test.
    static hux_log first = {"coretest_reg", 0,       0,       nullptr, 0,
                            hux_pvs_logf,   nullptr, nullptr, 0,       "{none}"};
    // Copied before either log is registered, so the copy starts with a null link and its
    // environment unread.
    static hux_log second = first;
    hux_log_register(&first);
    hux_log_register(&first);
    EXPECT_EQ(hux_log_list(), &first);
    EXPECT_EQ(first.next, hux_log_list()->next);
    int count = 0;
    // Walks the whole list and counts addresses, so a second link to the same log anywhere would
    // be found, not just one at the head.
    for (hux_log *log = hux_log_list(); log != nullptr; log = log->next)
        count += log == &first;
    EXPECT_EQ(count, 1) << "registered once";

    EXPECT_EQ(hux_log_find("coretest_reg"), &first);
    hux_log_register(&second);
    EXPECT_EQ(hux_log_list(), &second);
    EXPECT_EQ(second.next, &first);
    // Both logs have the same name. The search starts at the newest, so the later registration
    // hides the earlier one without removing it.
    EXPECT_EQ(hux_log_find("coretest_reg"), &second) << "newest first";
    EXPECT_EQ(hux_log_find("coretest_re"), nullptr);
    EXPECT_EQ(hux_log_find(nullptr), nullptr);
}

TEST(LogSyslogLevels, NamesGiveCumulativeSets)
{
    // Each level includes the bits of the more severe ones: "warnings" adds 0x08 to "errors",
    // "notifications" 0x10, "informational" 0x20 and "debugging" 0x40. Several names share a set,
    // such as "alerts", "critical" and "errors". An unknown name, or one in the wrong case,
    // returns -1 but still stores the widest set.
    struct level_case {
        const char *name;
        int result;
        uint32_t mask;
    } cases[] = {
        {"emergencies", 0, 0x3FD03},   {"alerts", 0, 0x3FD87},    {"critical", 0, 0x3FD87},
        {"errors", 0, 0x3FD87},        {"warnings", 0, 0x3FD8F},  {"notifications", 0, 0x3FD9F},
        {"informational", 0, 0x3FDBF}, {"verbose", 0, 0x3FDBF},   {"debugging", 0, 0x3FDFF},
        {"trace", 0, 0x3FDFF},         {"Warnings", -1, 0x3FDFF}, {"warn", -1, 0x3FDFF},
    };
    for (const level_case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 0, so the expected value also proves that the mask is written when the name is
        // unknown.
        uint32_t mask = 0;
        EXPECT_EQ(hux_log_syslog_level_map(c.name, &mask), c.result);
        EXPECT_EQ(mask, c.mask);
    }
    // A known name does not help without a place for the result: a null mask is an error.
    EXPECT_EQ(hux_log_syslog_level_map("warnings", nullptr), -1);
    EXPECT_EQ(HUX_LOG_BITS_DEFAULT, 0x3FD9Fu) << "the notifications set";
}

} // namespace
