// Tokeniser, split and join, hexadecimal text and bytes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "hux/memory.h"
#include "hux/strings.h"
#include "test_support.h"

namespace
{

using coretest::take;

TEST(Strtok, WalksTokensAndKeepsItsPositionInTheCursor)
{
    // The text is a writable array because the tokeniser ends each token in place.
    char text[] = ",,fan1, psu2,,led3";
    char *cursor = nullptr;
    std::vector<std::string> got;
    // Only the first call passes the text; later ones pass null and go on from the cursor. The
    // delimiters are a set of single characters, so ", " between two names is a run of two and
    // gives no empty token.
    for (char *t = hux_strtok_r(text, ", ", &cursor); t != nullptr;
         t = hux_strtok_r(nullptr, ", ", &cursor))
        got.emplace_back(t);
    EXPECT_EQ(got, (std::vector<std::string>{"fan1", "psu2", "led3"}));
    EXPECT_EQ(hux_strtok_r(nullptr, ", ", &cursor), nullptr) << "stays at the end";
}

TEST(Strtok, OnlyDelimitersGivesNothingAndLeavesTheCursor)
{
    char text[] = ",;,";
    char marker = 0;
    // The cursor starts at a known address, so the test can tell whether the call wrote to it.
    char *cursor = &marker;
    EXPECT_EQ(hux_strtok_r(text, ",;", &cursor), nullptr);
    EXPECT_EQ(cursor, &marker);
    char empty[] = "";
    EXPECT_EQ(hux_strtok_r(empty, ",", &cursor), nullptr);
}

TEST(Strsplit, TokensPointIntoAnOwnedCopy)
{
    const char *text = ",a,,b,";
    hux_tokens *tokens = hux_strsplit(text, ",");
    ASSERT_NE(tokens, nullptr);
    // Leading, doubled and trailing commas give no empty tokens, so only "a" and "b" count.
    EXPECT_EQ(tokens->count, 2);
    EXPECT_STREQ(tokens->tokens[0], "a");
    EXPECT_STREQ(tokens->tokens[1], "b");
    // Null entries follow the last token, so a loop can stop at null instead of using the count.
    EXPECT_EQ(tokens->tokens[2], nullptr);
    EXPECT_EQ(tokens->tokens[3], nullptr);
    // The tokens lie inside the buffer, so they are not freed one by one and are gone after
    // hux_tokens_free.
    EXPECT_GE(tokens->tokens[0], tokens->buffer);
    EXPECT_STREQ(text, ",a,,b,") << "the caller's text is not changed";
    hux_tokens_free(tokens);

    tokens = hux_strsplit(" x  y z ", " ");
    ASSERT_EQ(tokens->count, 3);
    EXPECT_STREQ(tokens->tokens[2], "z");
    hux_tokens_free(tokens);

    tokens = hux_strsplit(",,,", ",");
    // Text without tokens still gives a structure with a count of 0, which has to be freed like
    // any other.
    EXPECT_EQ(tokens->count, 0);
    EXPECT_EQ(tokens->tokens[0], nullptr);
    hux_tokens_free(tokens);
    hux_tokens_free(nullptr);
}

TEST(Strjoin, SeparatorOnlyBetweenNeighbours)
{
    const char *parts[] = {"fan", "psu", "led"};
    EXPECT_EQ(take(hux_strjoin(", ", parts, 3)), "fan, psu, led");
    EXPECT_EQ(take(hux_strjoin(", ", parts, 1)), "fan");
    EXPECT_EQ(take(hux_strjoin("", parts, 2)), "fanpsu");
    // No parts give null and not an empty string, so the result needs a check before use.
    EXPECT_EQ(hux_strjoin(",", parts, 0), nullptr);
    EXPECT_EQ(hux_strjoin(",", parts, -1), nullptr);
}

TEST(HexVal, Digits)
{
    // The bad characters sit next to the good ranges: ':' follows '9' and 'g' follows 'f', so a
    // range one too wide would show.
    const struct {
        char c;
        int value;
    } cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
                 {'g', -1}, {'G', -1}, {':', -1}, {' ', -1}, {'\0', -1}};
    for (const auto &c : cases)
        EXPECT_EQ(hex_val__(c.c), c.value) << c.c;
}

TEST(BytesFromString, HexTextWithSeparatorsAndOddDigits)
{
    // Characters that are not hex digits are skipped. A last single digit becomes the high half of
    // its byte: "abc" gives ab and c0, and "zz1" gives 10.
    const struct {
        const char *text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"0a:1B:ff", {0x0a, 0x1b, 0xff}},
        {"abc", {0xab, 0xc0}},
        {"00-11 22", {0x00, 0x11, 0x22}},
        {"zz1", {0x10}},
        {"::", {}},
        {"DEADbeef", {0xde, 0xad, 0xbe, 0xef}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // For "::" the result is an allocated pointer with length 0, so the start value of -1
        // shows that the length is written even when no byte is found.
        int length = -1;
        uint8_t *bytes = hux_bytes_from_string(c.text, &length);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + length), c.bytes);
        hux_free(bytes);
    }
}

TEST(BytesFromString, EmptyAndNullText)
{
    // The 77 shows whether the length was touched: the text "NULL" sets it to 0, while empty or
    // null text leaves it alone. Callers should look at the pointer first.
    int length = 77;
    EXPECT_EQ(hux_bytes_from_string("NULL", &length), nullptr);
    EXPECT_EQ(length, 0);
    length = 77;
    EXPECT_EQ(hux_bytes_from_string("", &length), nullptr);
    EXPECT_EQ(length, 77);
    EXPECT_EQ(hux_bytes_from_string(nullptr, &length), nullptr);
    EXPECT_EQ(hux_bytes_from_string("00", nullptr), nullptr);
    EXPECT_EQ(length, 77);
}

std::vector<uint8_t> counting_bytes(int n)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < n; i++)
        out.push_back(static_cast<uint8_t>(i));
    return out;
}

// The upper end is not included, so runs 0 to 16 and 16 to 20 join without a gap. Each byte is two
// digits and a space.
std::string hex_run(int from, int to)
{
    std::string out;
    char two[8];
    for (int i = from; i < to; i++) {
        std::snprintf(two, sizeof(two), "%.2x ", i);
        out += two;
    }
    return out;
}

TEST(BytesToString, Layouts)
{
    const uint8_t three[] = {1, 2, 3};
    // With 0 bytes per line the output is flat, with the count in front and no spaces.
    EXPECT_EQ(take(hux_bytes_to_string(three, 3, 0)), "(3):010203");
    // Bytes that fit on one line get no offset and no newline.
    EXPECT_EQ(take(hux_bytes_to_string(three, 3, 16)), "01 02 03 ");
    EXPECT_EQ(take(hux_bytes_to_string(three, 3, 3)), "01 02 03 ") << "one full line, no offset";
    EXPECT_EQ(take(hux_bytes_to_string(three, 0, 0)), "(0):");
    EXPECT_EQ(take(hux_bytes_to_string(three, 0, 8)), "");

    // Twenty bytes need a second line at offset 0x10. That line is short, so it ends with a
    // newline; the full last line of the 32-byte case does not.
    std::vector<uint8_t> twenty = counting_bytes(20);
    EXPECT_EQ(take(hux_bytes_to_string(twenty.data(), 20, 16)),
              "  0000: " + hex_run(0, 16) + "\n  0010: " + hex_run(16, 20) + "\n");
    std::vector<uint8_t> thirty_two = counting_bytes(32);
    EXPECT_EQ(take(hux_bytes_to_string(thirty_two.data(), 32, 16)),
              "  0000: " + hex_run(0, 16) + "\n  0010: " + hex_run(16, 32));
    EXPECT_EQ(take(hux_bytes_to_string(three, 3, 2)), "  0000: 01 02 \n  0002: 03 \n");
}

TEST(BytesToString, LargeBuffersFitTheirText)
{
    // Offsets past 0xfffff take six digits, more than a room of three
    // characters per byte and ten per line allows; the text must still fit.
    const int count = 0x100010;
    // One byte per line gives the most offsets for the data, and the last is at count - 1, which
    // is 0x10000f.
    std::vector<uint8_t> big(count, 0xab);
    std::string text = take(hux_bytes_to_string(big.data(), count, 1));
    const std::string last = "\n  10000f: ab ";
    ASSERT_GE(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last) << "a full last line: no newline";
    // Newlines stand only between the lines here, hence one fewer than there are bytes.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), count - 1);
    std::string flat = take(hux_bytes_to_string(big.data(), count, 0));
    // The flat form takes two digits per byte after its prefix; 0x100010 is 1048592.
    EXPECT_EQ(flat.size(), std::string("(1048592):").size() + 2 * big.size());
}

TEST(BytesToString, NegativeLengthShowsNothing)
{
    const uint8_t one[] = {1};
    // A negative length is treated as 0 in both layouts, so the byte is not read.
    EXPECT_EQ(take(hux_bytes_to_string(one, -5, 0)), "(0):");
    EXPECT_EQ(take(hux_bytes_to_string(one, -5, 4)), "");
    // Null data counts as no data, whatever length is given with it.
    EXPECT_EQ(take(hux_bytes_to_string(nullptr, 3, 0)), "(0):");
}

} // namespace
