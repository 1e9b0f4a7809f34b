// The indented output formatter.

#include <string>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/log_control.h"
#include "zub/zub.h"

namespace
{

// Prints through an indenting formatter into a buffer stream and compares the exact text. SetUp
// binds zub_ to out_, so a test starts at level 2, and text() returns what was written since then
// or since the last out_.clear(). Indentation is the level times the indent factor, so level 2
// gives 2 * 4 = 8 columns.
class ZubTest : public ext_test::RuntimeTest
{
  protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        // The result 0 means a plain stream; a stream embedded in another formatter gives 1, as a
        // later test shows.
        ASSERT_EQ(zub_init(&zub_, out_.get()), 0);
    }
    std::string text() { return out_.text(); }

    // zub_ holds a pointer to this stream, so it is declared first and destroyed last.
    ext_test::BufferStream out_;
    zub_object zub_ = {};
};

TEST_F(ZubTest, InitialValues)
{
    EXPECT_EQ(zub_.pvs, out_.get());
    EXPECT_EQ(zub_.level, 2);
    EXPECT_EQ(zub_.indent_factor, 4);
    EXPECT_STREQ(zub_.push_string, " = {");
    EXPECT_STREQ(zub_.pop_string, "}");
    EXPECT_STREQ(zub_.indent_string, " ");
    // The terminator takes the last column of the indentation: the eight columns of level 2 are
    // seven indent strings and this one.
    EXPECT_STREQ(zub_.indent_terminator, " ");
    EXPECT_EQ(zub_.inherit_pvs.object.cookie, &zub_);
    EXPECT_EQ(zub_.inherit_pvs.enabled, 0);
}

TEST_F(ZubTest, InitRefusesEmptyArguments)
{
    EXPECT_EQ(zub_init(nullptr, out_.get()), -1);
    // A copy with an unusual level, so that any write by the refused call would show.
    zub_object other = zub_;
    other.level = 9;
    EXPECT_EQ(zub_init(&other, nullptr), -1);
    EXPECT_EQ(other.level, 9) << "nothing changes";
}

TEST_F(ZubTest, PushLinePop)
{
    // Push prints its line at the old level and then raises it. Pop lowers the level before
    // printing, so the closing brace lines up with the heading.
    EXPECT_EQ(zub_push(&zub_, "%s", "heading"), 0);
    EXPECT_EQ(zub_.level, 3);
    // The second 5 goes to the %{8bits} conversion, which prints it as eight binary digits.
    zub_iprintf(&zub_, "value %d %{8bits}", 5, 5);
    EXPECT_EQ(zub_pop(&zub_), 0);
    EXPECT_EQ(zub_.level, 2);
    EXPECT_EQ(text(), "        heading = {\n"
                      "            value 5 00000101\n"
                      "        }\n");
}

TEST_F(ZubTest, PrintVariantsAndTheirResults)
{
    // The count covers "a" and the newline but not the eight columns of indentation.
    EXPECT_EQ(zub_iprintf(&zub_, "a"), 2) << "the newline print's count of a buffer stream";
    EXPECT_EQ(zub_iprintfn(&zub_, "b%d", 1), 0);
    EXPECT_EQ(zub_uprintf(&zub_, "c%s", "d"), 3) << "one part of two characters";
    EXPECT_EQ(zub_indent(&zub_), 0);
    EXPECT_EQ(text(), "        a\n        b1cd        ");
}

TEST_F(ZubTest, CalleeFormatterFromTheEmbeddedStreamGoesOnAtTheCallersLevel)
{
    zub_push(&zub_, "outer");
    zub_push(&zub_, "inner");
    zub_object callee;
    // The callee takes over the caller's real stream and its level: 2 plus two pushes is 4, hence
    // 16 columns below.
    EXPECT_EQ(zub_init(&callee, &zub_.inherit_pvs), 1);
    EXPECT_EQ(callee.level, 4);
    EXPECT_EQ(callee.pvs, out_.get());
    EXPECT_EQ(callee.inherit_pvs.object.cookie, &callee);
    out_.clear();
    zub_iprintf(&callee, "deep");
    EXPECT_EQ(text(), std::string(16, ' ') + "deep\n");
    EXPECT_EQ(zub_.level, 4) << "the caller's formatter is not changed";
}

TEST_F(ZubTest, PrintingToTheEmbeddedStreamWritesNothing)
{
    EXPECT_EQ(hux_printf(&zub_.inherit_pvs, "lost %d", 1), 0);
    EXPECT_EQ(text(), "");
}

TEST_F(ZubTest, CallingTheEmbeddedOutputFunctionLogsTwoInternalMessages)
{
    __zub_module_init__();
    ext_test::BufferStream log;
    void *previous = hux_log_pvs_set(&__hux_log_zub__, log.get());
    const uint32_t options = __hux_log_zub__.options;
    // With no options set, the log adds nothing around a message and the text can be compared
    // exactly. The log is global, so stream and options are put back at the end.
    __hux_log_zub__.options = 0;
    va_list none;
    // The output function takes a va_list, which has to be started inside a variadic function.
    auto call = [&](const char *fmt, ...) {
        va_start(none, fmt);
        const int rv = zub_.inherit_pvs.vprintf(&zub_.inherit_pvs, fmt, none);
        va_end(none);
        return rv;
    };
    EXPECT_EQ(call("hello"), -1);
    char expected[128];
    snprintf(expected, sizeof expected, "[zub] zub_inherit_vprintf() called: pvs=%p fmt='hello'\n",
             static_cast<void *>(&zub_.inherit_pvs));
    EXPECT_EQ(log.text(),
              std::string(expected) +
                  "[zub] The caller was expected to create an ZUB object for output.\n");
    __hux_log_zub__.options = options;
    hux_log_pvs_set(&__hux_log_zub__, static_cast<hux_pvs *>(previous));
    EXPECT_EQ(hux_log_find("zub"), &__hux_log_zub__);
}

TEST_F(ZubTest, PopWithoutPopStringOnlyLowersTheLevel)
{
    // Without a pop string not even an indentation or an empty line is written.
    zub_.pop_string = nullptr;
    EXPECT_EQ(zub_pop(&zub_), 0);
    EXPECT_EQ(zub_.level, 1);
    EXPECT_EQ(text(), "");
}

TEST_F(ZubTest, AtLevelZeroOrBelowOnlyTheTerminator)
{
    zub_.level = 0;
    zub_indent(&zub_);
    EXPECT_EQ(text(), " ");
    out_.clear();
    // A negative level prints like level zero and must not turn into a huge repeat count.
    zub_.level = -1;
    zub_iprintf(&zub_, "x");
    EXPECT_EQ(text(), " x\n");
}

} // namespace
