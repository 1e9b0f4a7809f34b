// The print engine: argument walking across standard and typed conversions,
// the parts handed to the stream, typed-conversion errors, and formatting into
// new strings.

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "hux/datatype_registry.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "test_support.h"

namespace
{

using coretest::buffer_stream;
using coretest::take;

// "pair": two ints, printed as <a,b>.
int pair_to_string(hux_datatype_context *, va_list *args, char **slot)
{
    // The two reads are separate statements because the order in which function arguments are
    // evaluated is not fixed, and reading them inside the call could swap the numbers.
    int a = va_arg(*args, int);
    int b = va_arg(*args, int);
    *slot = hux_fstrdup("<%d,%d>", a, b);
    return 0;
}

// "wide": a long long and a double.
int wide_to_string(hux_datatype_context *ctx, va_list *args, char **slot)
{
    // The types and their order must match what the caller passes, since a variable argument list
    // carries no type information. The name is taken from the context, which shows that the
    // formatter can reach its own record.
    long long v = va_arg(*args, long long);
    double d = va_arg(*args, double);
    *slot = hux_fstrdup("[%s:%lld/%.1f]", ctx->dt->name, v, d);
    return 0;
}

// "silent": takes an int and leaves its slot empty.
int silent_to_string(hux_datatype_context *, va_list *args, char **)
{
    (void)va_arg(*args, int);
    // The int has been taken although no text is produced, so the next conversion in the format
    // still gets its own argument.
    return -1;
}

// Gives a record something to register with while it has no formatter, which is the case the print
// engine has to refuse.
int parse_only(hux_datatype_context *, const char *, va_list *)
{
    return 0;
}

class PrintEngine : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // All four records use conversion 0, so they are reached by name alone. They are
        // registered once, since the tests only read them.
        ASSERT_EQ(
            hux_datatype_register(0, "coretest_pair", "pair", nullptr, pair_to_string, nullptr), 0);
        ASSERT_EQ(
            hux_datatype_register(0, "coretest_wide", "wide", nullptr, wide_to_string, nullptr), 0);
        ASSERT_EQ(hux_datatype_register(0, "coretest_silent", "silent", nullptr, silent_to_string,
                                        nullptr),
                  0);
        ASSERT_EQ(
            hux_datatype_register(0, "coretest_parse", "parse only", parse_only, nullptr, nullptr),
            0);
    }
    static void TearDownTestSuite()
    {
        for (const char *name :
             {"coretest_pair", "coretest_wide", "coretest_silent", "coretest_parse"})
            hux_datatype_unregister(0, name);
    }
};

// The call is held in a function object because a variable argument list cannot be stored in a
// table. The number of parts is checked apart from the text, as a wrong split can still print the
// right characters.
struct engine_case {
    const char *label;
    std::function<int(hux_pvs *)> print;
    std::string expected;
    size_t parts; // prints made on the stream
};

TEST_F(PrintEngine, ArgumentsAreWalkedAcrossMixedConversions)
{
    const char *p = "ptr";
    const std::vector<engine_case> cases = {
        {"percent after a conversion", [](hux_pvs *s) { return hux_printf(s, "%d%%", 5); }, "5%",
         2},
        {"literal star consumes nothing", [](hux_pvs *s) { return hux_printf(s, "a*b %d", 7); },
         "a*b 7", 1},
        {"long double then int", [](hux_pvs *s) { return hux_printf(s, "%Lf %d", 1.5L, 3); },
         "1.500000 3", 2},
        {"star width and precision",
         [](hux_pvs *s) { return hux_printf(s, "%*d|%-*.*s|%d", 4, 7, 6, 2, "abcdef", 9); },
         "   7|ab    |9", 3},
        {"length modifiers",
         [](hux_pvs *s) {
             // Nothing converts variable arguments to the type the format expects, so each one is
             // passed in exactly that type. The plain int at the end would come out wrong if a
             // length before it were misread.
             return hux_printf(s, "%hhd %hd %ld %lld %jd %zu %td %d", 1, 2, 3L, 4LL,
                               static_cast<intmax_t>(5), static_cast<size_t>(6),
                               static_cast<ptrdiff_t>(7), 8);
         },
         "1 2 3 4 5 6 7 8", 8},
        {"unsigned, octal, hex and characters",
         [](hux_pvs *s) {
             // The last value needs 33 bits, so reading it as an int would lose its leading digit.
             return hux_printf(s, "%u %o %x %X %c %llx", 9u, 8, 255, 255, 'z', 0x1ffffffffLL);
         },
         "9 10 ff FF z 1ffffffff", 6},
        {"doubles",
         [](hux_pvs *s) { return hux_printf(s, "%.2f %e %g %a %d", 2.5, 1.0, 0.5, 1.0, 4); },
         "2.50 1.000000e+00 0.5 0x1p+0 4", 5},
        {"pointers and strings",
         [&](hux_pvs *s) {
             // "(nil)" is how the GNU C library prints a null pointer. The string after it shows
             // that the pointer was taken from the list.
             return hux_printf(s, "%s/%p/%s", "a", static_cast<void *>(nullptr), p);
         },
         std::string("a/") + "(nil)" + "/ptr", 3},
        {"typed between standard conversions",
         [](hux_pvs *s) { return hux_printf(s, "x%dy%{coretest_pair}z%s", 1, 2, 3, "w"); },
         "x1y<2,3>zw", 3},
        {"two typed conversions around a star",
         [](hux_pvs *s) {
             // The pair takes 1 and 2, the star takes 3 as width, %d prints 4, and the wide type
             // takes 5 and 6.5. Reading the star as text would shift everything after it.
             return hux_printf(s, "%{coretest_pair} %*d %{coretest_wide}!", 1, 2, 3, 4, 5LL, 6.5);
         },
         "<1,2>   4 [coretest_wide:5/6.5]!", 4},
        {"unrecognised conversion runs on to the next one",
         [](hux_pvs *s) {
             // %m prints the text for errno and takes no argument, so errno is set right before
             // the call and the 5 is left for %d.
             errno = EINVAL;
             return hux_printf(s, "%m %d", 5);
         },
         std::string(std::strerror(EINVAL)) + " 5", 1},
        // The run-on part ends at the "c" of "code"; that letter is text and
        // takes no argument.
        {"conversion letter in the text after an unrecognised conversion",
         [](hux_pvs *s) {
             errno = EINVAL;
             // Three parts: "%m (c" ends at the letter, "ode %d" takes the 7, and ") %s" takes the
             // string.
             return hux_printf(s, "%m (code %d) %s", 7, "dev");
         },
         std::string(std::strerror(EINVAL)) + " (code 7) dev", 3},
        {"star in the text after an unrecognised conversion",
         [](hux_pvs *s) {
             errno = EINVAL;
             return hux_printf(s, "%m *%d|%d", 1, 2);
         },
         std::string(std::strerror(EINVAL)) + " *1|2", 2},
        // "%-%" prints a percent sign; the "d" after it is text.
        {"percent sign after a flag", [](hux_pvs *s) { return hux_printf(s, "%-%d|%d", 5); },
         "%d|5", 2},
        {"star width of an unrecognised conversion",
         [](hux_pvs *s) { return hux_printf(s, "%*y %d|%d", 3, 1, 2); }, "%3y 1|2", 2},
        // The C library reads ll, q and L before a floating conversion as
        // long double, and L before an integer conversion as long long.
        {"ll and q before floating conversions take a long double",
         [](hux_pvs *s) { return hux_printf(s, "%d%d%d%d%d|%llf|%s", 1, 2, 3, 4, 5, 2.5L, "end"); },
         "12345|2.500000|end", 7},
        {"q and L before floating conversions",
         [](hux_pvs *s) { return hux_printf(s, "%qf|%Lg|%s", 1.25L, 0.5L, "x"); }, "1.250000|0.5|x",
         3},
        {"L before an integer conversion takes a long long",
         [](hux_pvs *s) { return hux_printf(s, "%Ld|%s", 1LL << 40, "z"); }, "1099511627776|z", 2},
        // Binary conversions do not end a part but take their integer.
        {"binary conversions",
         [](hux_pvs *s) {
             // hh keeps only the low byte, so 0x1ff prints eight ones. The four binary conversions
             // run on to %d and form the first part with it; "|%s" is the second.
             return hux_printf(s, "%b|%#B|%hhb|%llb %d|%s", 5u, 5u, 0x1ff, 3ULL, 9, "y");
         },
         "101|0B101|11111111|11 9|y", 2},
        {"wide characters and strings",
         [](hux_pvs *s) {
             // %C and %S mean the same as %lc and %ls but do not end a part. The three parts are
             // therefore "%lc", "|%C|%ls" and "|%S|%d".
             return hux_printf(s, "%lc|%C|%ls|%S|%d", static_cast<wint_t>('a'),
                               static_cast<wint_t>('b'), L"cd", L"ef", 7);
         },
         "a|b|cd|ef|7", 3},
        // A typed conversion after a conversion that runs on starts a part of
        // its own; a percent sign printed as text does not start one.
        {"typed conversion after a run-on conversion",
         [](hux_pvs *s) {
             errno = EINVAL;
             // The text before the typed conversion goes out first as "%m (", then the pair, then
             // ") %d". Elsewhere the text before a typed conversion is printed together with its
             // result.
             return hux_printf(s, "%m (%{coretest_pair}) %d", 1, 2, 3);
         },
         std::string(std::strerror(EINVAL)) + " (<1,2>) 3", 3},
        {"percent sign before a brace", [](hux_pvs *s) { return hux_printf(s, "%%{zz} %d", 4); },
         "%{zz} 4", 2},
        {"trailing literal text", [](hux_pvs *s) { return hux_printf(s, "%d apples", 3); },
         "3 apples", 2},
        {"string then int", [](hux_pvs *s) { return hux_printf(s, "ab%s%d", "c", 4); }, "abc4", 2},
    };
    for (const engine_case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new stream for each case, so text and parts are not added to those of the case before.
        buffer_stream buffer;
        int total = c.print(buffer.get());
        EXPECT_EQ(buffer.text(), c.expected);
        std::vector<std::string> parts = buffer.parts();
        EXPECT_EQ(parts.size(), c.parts);
        // Every part into a buffer stream counts its characters plus one.
        EXPECT_EQ(total, static_cast<int>(c.expected.size() + parts.size()));
    }
}

TEST_F(PrintEngine, PartsAreCutAtConversions)
{
    buffer_stream buffer;
    hux_printf(buffer.get(), "fan %d at %{coretest_pair} rpm%s", 2, 30, 40, "!");
    // Text before a conversion belongs to the part that the conversion ends, which is why " at "
    // comes with the pair and " rpm" with the last string.
    EXPECT_EQ(buffer.parts(), (std::vector<std::string>{"fan 2", " at <30,40>", " rpm!"}));
}

TEST_F(PrintEngine, CallerArgumentListIsNotAdvanced)
{
    struct helper {
        static std::string twice(const char *format, ...)
        {
            buffer_stream buffer;
            va_list args;
            va_start(args, format);
            hux_vprintf(buffer.get(), format, args);
            // The same list is used a second time without being restarted. The print engine must
            // leave it untouched, otherwise this pass would begin after the 3 instead of printing
            // "1-<2,3>;" again.
            hux_vprintf(buffer.get(), format, args);
            va_end(args);
            return buffer.text();
        }
    };
    EXPECT_EQ(helper::twice("%d-%{coretest_pair};", 1, 2, 3), "1-<2,3>;1-<2,3>;");
}

TEST_F(PrintEngine, UnrecognisedConversionIsPrintedInOnePartWithTheNextOne)
{
    // This stream records the format of each part as well as its text, so the test can see where
    // the engine cut and not only what was printed.
    coretest::recording_stream stream;
    errno = ENOENT;
    // The first part ends at %d. In the second, two unrecognised conversions in a row both run on
    // until %s ends the part.
    hux_printf(stream.get(), "%m %d|%m%m %s", 5, "x");
    ASSERT_EQ(stream.parts().size(), 2u);
    EXPECT_EQ(stream.parts()[0].format, "%m %d");
    EXPECT_EQ(stream.parts()[0].text, std::string(std::strerror(ENOENT)) + " 5");
    EXPECT_EQ(stream.parts()[1].format, "|%m%m %s");
    EXPECT_EQ(stream.parts()[1].text,
              "|" + std::string(std::strerror(ENOENT)) + std::strerror(ENOENT) + " x");
}

TEST_F(PrintEngine, FormatEndingInsideAConversionIsPassedOnUnchanged)
{
    // An unfinished conversion at the end is handed over as it stands, together with the text
    // before it. The finished pair reaches the stream as "%s", since its text has already been
    // made by then.
    const struct {
        const char *format;
        std::vector<std::string> parts;
    } cases[] = {
        {"x %-5", {"x %-5"}},
        {"tail %", {"tail %"}},
        {"%d then %ll", {"%d", " then %ll"}},
        {"%{coretest_pair} %", {"%s", " %"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        coretest::recording_stream stream;
        // All cases get the same two numbers; a format that uses fewer leaves the rest unread,
        // which is allowed.
        hux_printf(stream.get(), c.format, 1, 2);
        std::vector<std::string> formats;
        for (const auto &part : stream.parts())
            formats.push_back(part.format);
        EXPECT_EQ(formats, c.parts);
    }
}

struct error_case {
    const char *format;
    const char *expected;
};

TEST_F(PrintEngine, TypedConversionErrorsPrintTheEngineText)
{
    // Each error ends the print, so " y" never appears. The text waiting before the conversion,
    // "x=", is printed with most of these errors but dropped for an unknown type.
    const error_case cases[] = {
        // The closing brace is missing: pending text and %BADFORMAT; the end.
        {"x=%{coretest_pair", "x=%BADFORMAT"},
        // An unregistered name: only the error; the rest is not printed.
        {"x=%{nosuch} y", "{error:unknown type nosuch}"},
        {"%{bool}", "{error:unknown type bool}"},
        // A name longer than the 31-character name area.
        {"x=%{a_name_that_is_far_too_long_for_any_datatype} y", "x={error:type name too long}"},
        // Exactly 31 characters is a name like any other.
        {"%{abcdefghijklmnopqrstuvwxyz01234}",
         "{error:unknown type abcdefghijklmnopqrstuvwxyz01234}"},
        {"x=%{} y", "x={error:empty type name}"},
        // A datatype that only parses: its arguments are unknown, the print ends.
        {"x=%{coretest_parse} y", "x={error:no formatter for type coretest_parse}"},
    };
    for (const error_case &c : cases) {
        SCOPED_TRACE(c.format);
        buffer_stream buffer;
        hux_printf(buffer.get(), c.format, 1, 2);
        EXPECT_EQ(buffer.text(), c.expected);
    }
}

TEST_F(PrintEngine, EmptyResultOfAFormatterShowsAnErrorAndTheWalkGoesOn)
{
    buffer_stream buffer;
    // The silent formatter takes the 1, so %d still prints 2. Unlike the errors above, this one
    // replaces only the missing text and the print continues.
    hux_printf(buffer.get(), "a=%{coretest_silent} b=%d", 1, 2);
    EXPECT_EQ(buffer.text(), "a={error:no text from type coretest_silent} b=2");
}

TEST_F(PrintEngine, ReturnsTheSumOfTheStreamCounts)
{
    std::string path = ::testing::TempDir() + "infra_core_printf_count";
    hux_pvs *file = hux_pvs_fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // "5-ab" has four characters, and a file stream counts just those, without the extra one per
    // part of a buffer stream.
    EXPECT_EQ(hux_printf(file, "%d-%s", 5, "ab"), 4);
    EXPECT_EQ(hux_printf(file, "%{coretest_pair}", 1, 2), 5);
    // The counter goes up by one per part and not per character: "%d" and "-%s" from the first
    // call, then the pair.
    EXPECT_EQ(file->counter, 2 + 1);
    hux_pvs_destroy(file);
    std::remove(path.c_str());

    // A null stream is accepted and counts as nothing printed.
    EXPECT_EQ(hux_printf(nullptr, "%d", 1), 0);
}

TEST_F(PrintEngine, SnprintfIsTheStandardOne)
{
    char buf[8];
    // The result is the full length of 10, although only seven characters and the final zero fit
    // into the buffer. A result not below the buffer size means the text was cut.
    EXPECT_EQ(hux_snprintf(buf, sizeof(buf), "%s", "0123456789"), 10);
    EXPECT_STREQ(buf, "0123456");
}

TEST(FormatToString, FstrdupKeepsAtMost126Characters)
{
    std::string long_text(200, 'a');
    // Longer output is cut without an error: 200 characters go in, 126 come back. Text that may be
    // longer needs hux_dfstrdup.
    EXPECT_EQ(take(hux_fstrdup("%s", long_text.c_str())), std::string(126, 'a'));
    EXPECT_EQ(take(hux_fstrdup("psu%d", 2)), "psu2");
    // Empty output gives an empty string here, whereas hux_dfstrdup gives null for it.
    EXPECT_EQ(take(hux_fstrdup("%s", "")), "");
}

TEST(FormatToString, DfstrdupHasNoLimitAndGivesNothingForEmptyOutput)
{
    std::string long_text(300, 'b');
    EXPECT_EQ(take(hux_dfstrdup("%s", long_text.c_str())), long_text);
    // An empty format and an empty argument both give null, so callers must check the result
    // before using it as a string.
    EXPECT_EQ(hux_dfstrdup(""), nullptr);
    EXPECT_EQ(hux_dfstrdup("%s", ""), nullptr);
    EXPECT_EQ(take(hux_dfstrdup("%d%%", 50)), "50%");
}

} // namespace
