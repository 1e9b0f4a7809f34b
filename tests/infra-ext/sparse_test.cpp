// Argument parser: every from-string conversion of the built-in datatypes,
// keywords, and the parser's own refusals.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/builtin_datatypes.h"
#include "hux/log.h"
#include "hux/sparse.h"

namespace
{

// Runs small argument arrays through the parser and checks three results of each case: the return
// code, the values stored through the caller's pointers and the exact text printed. Each test
// passes args(...) and pvs() to hux_sparse and then reads said(); a test that expects an exact
// text after an earlier message clears out_ first. In these cases 0 means every element was taken,
// -1 that an argument or a malformed type name was refused, and -2 that the named type cannot
// parse at all. The array from args() lives in the fixture, so the next args() call replaces it.
class SparseTest : public ext_test::RuntimeTest
{
  protected:
    // The arguments as the parser takes them: an array ended by null.
    char **args(std::initializer_list<const char *> list)
    {
        // Only the pointers are kept, not copies of the texts, so the texts must outlive the
        // parse. Reusing the vector makes any array returned earlier invalid.
        storage_.clear();
        for (const char *a : list) {
            storage_.push_back(const_cast<char *>(a));
        }
        // The null is how the parser notices that the arguments have run out. It goes in before
        // data() is taken, because a push_back may move the storage.
        storage_.push_back(nullptr);
        return storage_.data();
    }
    std::string said() { return out_.text(); }
    hux_pvs *pvs() { return out_.get(); }

    ext_test::BufferStream out_;
    std::vector<char *> storage_;
};

TEST_F(SparseTest, ConvertsIntegerKeywordAndBoolean)
{
    int32_t number = 0, flag = 0;
    // Each element takes one argument text, but only i and b take a pointer. The keyword {%on}
    // merely has to match "on", so &flag directly follows &number.
    EXPECT_EQ(hux_sparse(args({"5", "on", "true"}), pvs(), "i{%on}b", &number, &flag), 0);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(said(), "");
}

TEST_F(SparseTest, KeywordMismatchAndBareKeyword)
{
    EXPECT_EQ(hux_sparse(args({"off"}), pvs(), "{%on}"), -1);
    EXPECT_EQ(said(), "expected 'on', not 'off'\n");
    out_.clear();
    // With no word after the percent sign the element fails without a message, unlike a mismatch.
    EXPECT_EQ(hux_sparse(args({"x"}), pvs(), "{%}"), -1);
    EXPECT_EQ(said(), "");
}

TEST_F(SparseTest, FewerArgumentsThanElementsFailsSilentlyAfterStoringTheFirst)
{
    int32_t a = 0, b = 77;
    // The first i stores 3 and the second meets the closing null. Nothing is rolled back, so a
    // caller that gets -1 may already hold some new values.
    EXPECT_EQ(hux_sparse(args({"3"}), pvs(), "ii", &a, &b), -1);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 77);
    EXPECT_EQ(said(), "");
}

TEST_F(SparseTest, ArgumentsBeyondTheFormatAreIgnored)
{
    int32_t a = 0;
    EXPECT_EQ(hux_sparse(args({"3", "junk"}), pvs(), "i", &a), 0);
    EXPECT_EQ(a, 3);
}

TEST_F(SparseTest, UnknownConversionHasNoHandler)
{
    // The message shows the conversion character and then the name: a missing name prints as
    // [NULL], and a missing character, as in {nosuch}, prints as a dot.
    EXPECT_EQ(hux_sparse(args({"1"}), pvs(), "x"), -2);
    EXPECT_EQ(said(), "<bug: no handler for type 'x:[NULL]'>\n");
    out_.clear();
    EXPECT_EQ(hux_sparse(args({"1"}), pvs(), "{nosuch}"), -2);
    EXPECT_EQ(said(), "<bug: no handler for type '.:nosuch'>\n");
}

TEST_F(SparseTest, FormatOnlyDatatypeRefusesToParse)
{
    int32_t e = 0;
    // The type is found, so the message differs from the one for an unknown type, but it has no
    // way to read text. The result is still -2 and the variable keeps its value.
    EXPECT_EQ(hux_sparse(args({"2"}), pvs(), "{errno}", &e), -2);
    EXPECT_EQ(said(), "<bug: type '.:errno' cannot parse '2'>\n");
    EXPECT_EQ(e, 0);
}

TEST_F(SparseTest, OverlongAndUnclosedNamesFail)
{
    const std::string longname = "{" + std::string(40, 'n') + "}";
    EXPECT_EQ(hux_sparse(args({"1"}), pvs(), longname.c_str()), -1);
    EXPECT_EQ(said(),
              "<bug: type name '" + std::string(40, 'n') + "' longer than 31 characters>\n");
    out_.clear();
    // A name of exactly 31 characters passes the length check and fails only at the lookup. The -2
    // instead of -1 tells the two apart.
    const std::string fits = "{" + std::string(31, 'n') + "}";
    EXPECT_EQ(hux_sparse(args({"1"}), pvs(), fits.c_str()), -2) << "31 characters still fit";
    out_.clear();
    int32_t v = 0;
    // Type and argument would both be valid here; the missing closing brace alone causes the -1.
    EXPECT_EQ(hux_sparse(args({"1"}), pvs(), "{bool", &v), -1);
}

TEST_F(SparseTest, StringStoresTheTextItself)
{
    const char *slot = nullptr;
    // The array is kept in a variable because the test compares addresses: s stores the argument's
    // own pointer, so the result lives only as long as the argument text.
    char **a = args({"hello"});
    EXPECT_EQ(hux_sparse(a, pvs(), "s", &slot), 0);
    EXPECT_EQ(slot, a[0]);
}

TEST_F(SparseTest, IntegerTextsAndRefusal)
{
    int32_t v = 0;
    // Reading stops at the first character that is not part of the number, so 12 is stored and
    // "abc" is ignored.
    EXPECT_EQ(hux_sparse(args({"12abc"}), pvs(), "i", &v), 0);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(hux_sparse(args({"0x1f"}), pvs(), "{int}", &v), 0);
    EXPECT_EQ(v, 31);
    EXPECT_EQ(hux_sparse(args({""}), pvs(), "i", &v), -1);
    EXPECT_EQ(said(), "'' is not a valid integer\n");
}

TEST_F(SparseTest, RangedIntegerChecksItsBounds)
{
    int32_t v = 0;
    // After the pointer, r takes the lower bound, the upper bound and the argument name used in
    // the range message, in that order.
    EXPECT_EQ(hux_sparse(args({"7"}), pvs(), "r", &v, 1, 10, "speed"), 0);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(hux_sparse(args({"11"}), pvs(), "r", &v, 1, 10, "speed"), -1);
    EXPECT_EQ(v, 11) << "the value is stored before the range check";
    EXPECT_EQ(said(), "value 11 [for argument speed] must be between 1 and 10.\n");
    out_.clear();
    // Both bounds are inclusive: 1 and 10 are accepted for the range 1 to 10.
    EXPECT_EQ(hux_sparse(args({"1"}), pvs(), "r", &v, 1, 10, "speed"), 0);
    EXPECT_EQ(hux_sparse(args({"10"}), pvs(), "r", &v, 1, 10, "speed"), 0);
    EXPECT_EQ(hux_sparse(args({"xyz"}), pvs(), "{rint}", &v, 1, 10, "speed"), -1);
    EXPECT_EQ(said(), "xyz is not an integer.\n");
}

// The entry with the null name ends the table, for the lookup and for the printed choices. The
// values differ from the positions (blue is at index 2 with value 3), so a test can tell which of
// them was stored.
const hux_datatype_map paint_colours[] = {{"red", 1}, {"green", 2}, {"blue", 3}, {nullptr, 0}};

TEST_F(SparseTest, MapFindsTheEntryOrListsTheChoices)
{
    const hux_datatype_map *entry = nullptr;
    // The result is a pointer into the caller's table, not the mapped value, so the table must
    // outlive its use. The last argument names the kind of thing in the refusal.
    EXPECT_EQ(hux_sparse(args({"green"}), pvs(), "m", &entry, paint_colours, "colour"), 0);
    EXPECT_EQ(entry, &paint_colours[1]);
    EXPECT_EQ(hux_sparse(args({"pink"}), pvs(), "{map}", &entry, paint_colours, "colour"), -1);
    EXPECT_EQ(said(), "pink is not a valid colour. Choices are: red, green, blue \n");
}

TEST_F(SparseTest, ChoiceStoresTheIndexOrMinusOne)
{
    int32_t index = 5;
    // The list holds the result pointer, a label, the count 3 and three choices, then the pointer
    // for i. First "b" stores 1 in index, then "7" overwrites it. Were a choice left unread, i
    // would take a text pointer as its target.
    EXPECT_EQ(hux_sparse(args({"b", "7"}), pvs(), "ci", &index, "letter", 3, "a", "b", "c", &index),
              0)
        << "every choice is taken from the list, so the next element gets its pointer";
    EXPECT_EQ(index, 7);
    EXPECT_EQ(hux_sparse(args({"b"}), pvs(), "c", &index, "letter", 3, "a", "b", "c"), 0);
    EXPECT_EQ(index, 1);
    // A refusal overwrites the earlier index 1 with -1, so the old choice does not survive a
    // failed parse.
    EXPECT_EQ(hux_sparse(args({"d"}), pvs(), "{choice}", &index, "letter", 3, "a", "b", "c"), -1);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(said(), "d is not a valid letter. Choices are: a, b, c \n");
}

TEST_F(SparseTest, BooleanWords)
{
    const char *yes[] = {"1", "true", "True", "TRUE"};
    const char *no[] = {"0", "false", "False", "FALSE"};
    // Starting at -1, which is neither result, shows that the first word really stores its value.
    int32_t v = -1;
    for (const char *w : yes) {
        EXPECT_EQ(hux_sparse(args({w}), pvs(), "b", &v), 0) << w;
        EXPECT_EQ(v, 1) << w;
    }
    for (const char *w : no) {
        EXPECT_EQ(hux_sparse(args({w}), pvs(), "{bool}", &v), 0) << w;
        EXPECT_EQ(v, 0) << w;
    }
    EXPECT_EQ(hux_sparse(args({"yes"}), pvs(), "b", &v), -1);
    EXPECT_EQ(said(), "'yes' is not a valid boolean\n");
}

TEST_F(SparseTest, Ipv4AddressesMostSignificantByteFirst)
{
    uint32_t a = 0;
    EXPECT_EQ(hux_sparse(args({"192.168.1.2"}), pvs(), "{ipv4a}", &a), 0);
    // The value is the same on any host byte order: 192, 168, 1 and 2 become C0, A8, 01 and 02
    // from the top byte down.
    EXPECT_EQ(a, 0xC0A80102u);
    EXPECT_EQ(hux_sparse(args({"1.2.3.256"}), pvs(), "{ipv4a}", &a), -1);
    EXPECT_EQ(said(), "'1.2.3.256' is not a valid IPv4 Address\n");
    EXPECT_EQ(hux_sparse(args({"1.2.3"}), pvs(), "{ipv4a}", &a), -1);
    EXPECT_EQ(hux_sparse(args({"-1.2.3.4"}), pvs(), "{ipv4a}", &a), -1);
}

TEST_F(SparseTest, Ipv6Addresses)
{
    // The type writes 16 bytes in network order straight into the caller's array, so a and not &a
    // is passed.
    uint8_t a[16] = {};
    uint8_t expected[16] = {};
    inet_pton(AF_INET6, "fe80::1", expected);
    EXPECT_EQ(hux_sparse(args({"fe80::1"}), pvs(), "{ipv6a}", a), 0);
    EXPECT_EQ(memcmp(a, expected, 16), 0);
    EXPECT_EQ(hux_sparse(args({"fe80::1::2"}), pvs(), "{ipv6a}", a), -1);
    EXPECT_EQ(said(), "'fe80::1::2' is not a valid IPv6 Address\n");
}

TEST_F(SparseTest, DataAllocatesTheBytes)
{
    uint8_t *bytes = nullptr;
    int32_t len = 0;
    // Colons separate the bytes and either case of hex digit is accepted, giving three bytes. The
    // parser allocates them and the caller must release them with hux_free.
    EXPECT_EQ(hux_sparse(args({"0a:1B:ff"}), pvs(), "{data}", &bytes, &len), 0);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(bytes[0], 0x0a);
    EXPECT_EQ(bytes[1], 0x1b);
    EXPECT_EQ(bytes[2], 0xff);
    hux_free(bytes);
}

TEST_F(SparseTest, IdataFillsTheCallersBufferUpToItsCapacity)
{
    // The buffer is twice the capacity passed in len, so a write past the capacity lands in the
    // 0xEE bytes and shows up.
    uint8_t buf[8];
    memset(buf, 0xEE, sizeof buf);
    // This variable works both ways: it carries the capacity in and the number of bytes stored
    // out.
    int32_t len = 4;
    EXPECT_EQ(hux_sparse(args({"01020304"}), pvs(), "{idata}", buf, &len), 0);
    EXPECT_EQ(len, 4);
    const uint8_t four[8] = {1, 2, 3, 4, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(memcmp(buf, four, 8), 0);
}

TEST_F(SparseTest, IdataWithTooMuchDataWritesNothingBeyondTheCapacity)
{
    uint8_t buf[8];
    memset(buf, 0xEE, sizeof buf);
    int32_t len = 4;
    // Eight bytes do not fit in four. The buffer is not even partly filled, len keeps the
    // capacity, and the specific reason is printed before the general refusal.
    EXPECT_EQ(hux_sparse(args({"0102030405060708"}), pvs(), "{idata}", buf, &len), -1);
    EXPECT_EQ(said(), "too much data.\n'0102030405060708' is not a valid data string\n");
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(buf[i], 0xEE) << "byte " << i;
    }
    EXPECT_EQ(len, 4);
}

TEST_F(SparseTest, IdataOfAnEmptyTextStoresLengthZero)
{
    uint8_t buf[4] = {9, 9, 9, 9};
    int32_t len = 4;
    EXPECT_EQ(hux_sparse(args({""}), pvs(), "{idata}", buf, &len), 0);
    EXPECT_EQ(len, 0);
    // The previous call left 0 here, which would now be read as the capacity, so it is set again.
    // The text NULL counts as no data, just like an empty text.
    len = 4;
    EXPECT_EQ(hux_sparse(args({"NULL"}), pvs(), "{idata}", buf, &len), 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(buf[0], 9);
}

TEST_F(SparseTest, Ip4ConnectionWithAndWithoutAddress)
{
    char address[32] = {};
    int32_t port = 0;
    // With nothing before the colon the address becomes the loopback text. The address is stored
    // as a string, so the buffer needs room for 15 characters and the NUL.
    EXPECT_EQ(hux_sparse(args({":80"}), pvs(), "{ip4conn}", address, &port), 0);
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(port, 80);
    EXPECT_EQ(hux_sparse(args({"10.0.0.1:65535"}), pvs(), "{ip4conn}", address, &port), 0);
    EXPECT_STREQ(address, "10.0.0.1");
    EXPECT_EQ(port, 65535);
    EXPECT_EQ(hux_sparse(args({"10.0.0.256:80"}), pvs(), "{ip4conn}", address, &port), -1);
    EXPECT_EQ(hux_sparse(args({":65536"}), pvs(), "{ip4conn}", address, &port), -1);
    // The port is mandatory: an address without a colon is refused.
    EXPECT_EQ(hux_sparse(args({"10.0.0.1"}), pvs(), "{ip4conn}", address, &port), -1);
}

// The lookup returns the address of this very object, so it has static storage and stays valid
// after the test that registers it.
hux_log parse_target_log = {"ext_sparse_log", 9,       0x3FD9F, nullptr, 0,
                            nullptr,          nullptr, nullptr, 1,       "{none}"};

TEST_F(SparseTest, LogModuleByName)
{
    hux_log_register(&parse_target_log);
    hux_log *found = nullptr;
    EXPECT_EQ(hux_sparse(args({"ext_sparse_log"}), pvs(), "{hux_log}", &found), 0);
    EXPECT_EQ(found, &parse_target_log);
    // A failed lookup replaces the pointer found before with null.
    EXPECT_EQ(hux_sparse(args({"nosuch"}), pvs(), "{hux_log}", &found), -1);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(said(), "'nosuch' is not a valid Log Module\n");
}

TEST_F(SparseTest, MacAddress)
{
    uint8_t mac[6] = {};
    // A group may have one digit, so "0" gives the byte 0x00. There must be six groups, each at
    // most ff.
    EXPECT_EQ(hux_sparse(args({"0:1a:2B:3c:4d:5e"}), pvs(), "{mac}", mac), 0);
    const uint8_t expected[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
    EXPECT_EQ(memcmp(mac, expected, 6), 0);
    EXPECT_EQ(hux_sparse(args({"0:1:2:3:4:1ff"}), pvs(), "{mac}", mac), -1);
    EXPECT_EQ(hux_sparse(args({"0:1:2:3:4"}), pvs(), "{mac}", mac), -1);
}

TEST_F(SparseTest, VlanRange)
{
    int32_t v = 0;
    EXPECT_EQ(hux_sparse(args({"4095"}), pvs(), "{vlan}", &v), 0);
    EXPECT_EQ(v, 4095);
    EXPECT_EQ(hux_sparse(args({"0"}), pvs(), "{vlan}", &v), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(hux_sparse(args({"4096"}), pvs(), "{vlan}", &v), -1);
    EXPECT_EQ(hux_sparse(args({"-1"}), pvs(), "{vlan}", &v), -1);
    // The refused 4096 and -1 were not stored, unlike an out-of-range value for r.
    EXPECT_EQ(v, 0);
}

// A number too large for its field is refused with the type's refusal, never
// stored wrapped: every datatype that reads numbers, with numbers that wrap to
// a valid value in 32 and in 64 bits.
struct Overflow {
    // Serves as the format string and also selects which pointers the test passes.
    const char *type;
    const char *text;
    std::string said;
};

TEST_F(SparseTest, NumbersTooLargeForTheirFieldAreRefused)
{
    // Most texts would pass if wrapped: 4294967297 is 2^32 + 1 and would become 1,
    // 18446744073709551621 is 2^64 + 5 and would become 5, and port 4294967376 would become 80.
    // Others, such as 2147483648, lie just one past the 32-bit limit.
    const Overflow cases[] = {
        {"i", "4294967297", "'4294967297' is not a valid integer\n"},
        {"i", "2147483648", "'2147483648' is not a valid integer\n"},
        {"i", "-2147483649", "'-2147483649' is not a valid integer\n"},
        {"i", "0x100000005", "'0x100000005' is not a valid integer\n"},
        {"i", "fffffffff", "'fffffffff' is not a valid integer\n"},
        {"i", "18446744073709551621", "'18446744073709551621' is not a valid integer\n"},
        {"i", "-ffffffff", "'-ffffffff' is not a valid integer\n"},
        {"r", "4294967303", "4294967303 is not an integer.\n"},
        {"{vlan}", "4294967296", "'4294967296' is not a valid VLAN Id\n"},
        {"{ipv4a}", "4294967297.2.3.4", "'4294967297.2.3.4' is not a valid IPv4 Address\n"},
        {"{ipv4a}", "1.2.3.18446744073709551620",
         "'1.2.3.18446744073709551620' is not a valid IPv4 Address\n"},
        {"{ip4conn}", ":4294967376", "':4294967376' is not a valid IPv4 Connection\n"},
        {"{ip4conn}", "4294967306.0.0.1:80",
         "'4294967306.0.0.1:80' is not a valid IPv4 Connection\n"},
        {"{mac}", "100000000ff:0:0:0:0:1", "'100000000ff:0:0:0:0:1' is not a valid MAC address\n"},
        {"{mac}", "0:0:0:0:0:10000000000000001",
         "'0:0:0:0:0:10000000000000001' is not a valid MAC address\n"},
    };
    for (const Overflow &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.text);
        out_.clear();
        // The starting values differ from what the wrapped numbers would give, so a stored wrapped
        // value cannot go unnoticed.
        int32_t number = 77;
        uint32_t address = 77;
        char text[32] = "untouched";
        uint8_t mac[6] = {7, 7, 7, 7, 7, 7};
        const std::string type = c.type;
        int rv = 0;
        // The pointers after the format are not type-checked, so each type needs its own call with
        // the targets it expects.
        if (type == "{ipv4a}") {
            rv = hux_sparse(args({c.text}), pvs(), c.type, &address);
            EXPECT_EQ(address, 77u);
        } else if (type == "{ip4conn}") {
            rv = hux_sparse(args({c.text}), pvs(), c.type, text, &number);
            EXPECT_STREQ(text, "untouched");
        } else if (type == "{mac}") {
            rv = hux_sparse(args({c.text}), pvs(), c.type, mac);
            // In the second MAC case the oversized group is the last one, and its wrapped value 1
            // would land in this byte.
            EXPECT_EQ(mac[5], 7);
        } else if (type == "r") {
            // 4294967303 would wrap to 7, which lies within 0 to 100, so the range check could not
            // catch it. The refusal has to come from reading the number, before anything is
            // stored.
            rv = hux_sparse(args({c.text}), pvs(), c.type, &number, 0, 100, "speed");
        } else {
            rv = hux_sparse(args({c.text}), pvs(), c.type, &number);
        }
        EXPECT_EQ(rv, -1);
        EXPECT_EQ(number, 77);
        EXPECT_EQ(said(), c.said);
    }
}

// The largest numbers that fit are taken whole.
TEST_F(SparseTest, NumbersAtTheEdgesOfTheirFieldAreTaken)
{
    int32_t v = 0;
    EXPECT_EQ(hux_sparse(args({"2147483647"}), pvs(), "i", &v), 0);
    EXPECT_EQ(v, INT32_MAX);
    EXPECT_EQ(hux_sparse(args({"-2147483648"}), pvs(), "i", &v), 0);
    EXPECT_EQ(v, INT32_MIN);
    // Hexadecimal may fill all 32 bits and is taken as a bit pattern, while decimal 2147483648 is
    // refused.
    EXPECT_EQ(hux_sparse(args({"0xffffffff"}), pvs(), "i", &v), 0);
    EXPECT_EQ(v, -1) << "all 32 bits written in hexadecimal";
    uint32_t a = 0;
    EXPECT_EQ(hux_sparse(args({"255.255.255.255"}), pvs(), "{ipv4a}", &a), 0);
    EXPECT_EQ(a, 0xFFFFFFFFu);
    uint8_t mac[6] = {};
    EXPECT_EQ(hux_sparse(args({"ff:00ff:0:0:0:000000000000000000000001"}), pvs(), "{mac}", mac), 0)
        << "leading zeros do not make a number larger";
    const uint8_t expected[6] = {0xff, 0xff, 0, 0, 0, 1};
    EXPECT_EQ(memcmp(mac, expected, 6), 0);
    EXPECT_EQ(said(), "");
}

TEST_F(SparseTest, MapDatatypeParsesItsNames)
{
    // The table becomes a datatype of its own, with no conversion character, reached only by name.
    // Its parser takes just an integer pointer and stores the mapped value, 3 for blue, where m
    // stores a pointer to the entry.
    ASSERT_EQ(hux_datatype_register_map(0, "colour", "colour", paint_colours), 0);
    int32_t v = 0;
    EXPECT_EQ(hux_sparse(args({"blue"}), pvs(), "{colour}", &v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(hux_sparse(args({"pink"}), pvs(), "{colour}", &v), -1);
    // One failed call prints two lines: first the list of choices, then the general refusal.
    EXPECT_EQ(said(), "pink is not a valid colour. Choices are: red, green, blue \n"
                      "'pink' is not a valid colour\n");
}

TEST_F(SparseTest, TypeByConversionOrNameDirectly)
{
    int32_t v = 0;
    // Builds a real va_list for hux_avsparse_type, which takes a pointer to the list. A type is
    // chosen either by character with a null name, or by name with character 0.
    auto call = [&](char conversion, const char *name, const char *arg, ...) {
        va_list ap;
        va_start(ap, arg);
        const int rv = hux_avsparse_type(arg, pvs(), conversion, name, &ap);
        va_end(ap);
        return rv;
    };
    EXPECT_EQ(call('i', nullptr, "42", &v), 0);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(call(0, "vlan", "9", &v), 0);
    EXPECT_EQ(v, 9);
    // A null text is refused silently, the same outcome as running out of arguments in hux_sparse.
    EXPECT_EQ(call('i', nullptr, nullptr, &v), -1);
    EXPECT_EQ(said(), "");
}

// Parses twice from one va_list without restarting it. If the first call consumed the list, the
// second would read pointers beyond the two that were passed. Returns 0 only when both passes
// succeed.
int vsparse_helper(char **a, hux_pvs *pvs, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int first = hux_vsparse(a, pvs, format, ap);
    // hux_vsparse worked on a copy: the list still starts at the first pointer.
    const int second = hux_vsparse(a, pvs, format, ap);
    va_end(ap);
    return first == 0 && second == 0 ? 0 : -1;
}

TEST_F(SparseTest, VsparseLeavesTheCallersListAlone)
{
    int32_t a = 0, b = 0;
    EXPECT_EQ(vsparse_helper(args({"1", "2"}), pvs(), "ii", &a, &b), 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

} // namespace
