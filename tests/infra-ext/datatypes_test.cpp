// Built-in datatypes as the print engine and the registry see them, and map
// and flag-map datatypes.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/bitmap.h"
#include "hux/datatype_registry.h"
#include "hux/builtin_datatypes.h"

namespace
{

using ext_test::format;

// The tests check the datatype registry from two sides: by walking its linked records and by
// printing typed conversions through the print engine. The fixture inherits set-up that registers
// the built-ins before each test and tear-down that empties the registry, so types added or
// replaced in one test do not reach the next. Exact output texts come from a parameterised suite
// on the same fixture. The integer parser and the map lookups are called directly and use plain
// tests, as they are run without the registry set up.
class DatatypesTest : public ext_test::RuntimeTest
{
};

// One expected registry record. A conversion of 0 means the type is reached by name only, and a
// null desc means the record has no description. The two flags tell whether from_string and
// to_string are set, not what they produce.
struct Builtin {
    char conversion;
    const char *name;
    const char *desc;
    bool parses;
    bool formats;
};

// clang-format off
const Builtin builtins[] = {
    {'s', "string",     "string",                  true,  false},
    {'i', "int",        "integer",                 true,  false},
    {'r', "rint",       nullptr,                   true,  false},
    {'m', "map",        nullptr,                   true,  false},
    {'c', "choice",     nullptr,                   true,  false},
    {'b', "bool",       "boolean",                 true,  true},
    {0,   "ipv4a",      "IPv4 Address",            true,  true},
    {0,   "ipv6a",      "IPv6 Address",            true,  true},
    {0,   "data",       "data string",             true,  true},
    {0,   "idata",      "data string",             true,  true},
    {0,   "ip4conn",    "IPv4 Connection",         true,  true},
    {0,   "hux_log",    "Log Module",              true,  false},
    {0,   "hux_error",  "HUX Error",               false, true},
    {0,   "hux_bitmap", "HUX Bitmap",              false, true},
    {0,   "mac",        "MAC address",             true,  true},
    {0,   "vlan",       "VLAN Id",                 true,  true},
    {0,   "errno",      "System error number.",    false, true},
    {0,   "signal",     "System signal number.",   false, true},
    {0,   "8bits",      "Bits in an 8 bit value.", false, true},
};
// clang-format on

std::string text_or_null(const char *s)
{
    // A std::string must not be built from a null pointer. Mapping null to a text lets two missing
    // descriptions compare equal and shows them readably on failure.
    return s != nullptr ? s : "(null)";
}

TEST_F(DatatypesTest, InitRegistersTheBuiltinsInOrderWithTheirTexts)
{
    // The walk below follows next pointers from here, so it covers the whole registry only if this
    // record has no predecessor.
    const hux_datatype *dt = hux_datatype_find(0, "string");
    ASSERT_NE(dt, nullptr);
    ASSERT_EQ(dt->prev, nullptr) << "string is the first record";
    for (const Builtin &b : builtins) {
        ASSERT_NE(dt, nullptr) << "registry ends before " << b.name;
        EXPECT_STREQ(dt->name, b.name);
        EXPECT_EQ(dt->conversion, b.conversion) << b.name;
        EXPECT_EQ(text_or_null(dt->desc), text_or_null(b.desc)) << b.name;
        EXPECT_EQ(dt->from_string != nullptr, b.parses) << b.name;
        EXPECT_EQ(dt->to_string != nullptr, b.formats) << b.name;
        dt = dt->next;
    }
    // After the 19 expected rows the list must end, so an additional built-in fails here until it
    // is added to the table.
    EXPECT_EQ(dt, nullptr) << "nothing after 8bits";
}

TEST_F(DatatypesTest, FindByConversionAndName)
{
    ASSERT_NE(hux_datatype_find('b', nullptr), nullptr);
    EXPECT_STREQ(hux_datatype_find('b', nullptr)->name, "bool");
    EXPECT_STREQ(hux_datatype_find(0, "bool")->name, "bool");
    // When both keys are given, one record has to match both: 'b' belongs to bool, so asking for
    // it together with "int" finds nothing. A null name or a 0 conversion leaves that key out of
    // the search.
    EXPECT_EQ(hux_datatype_find('b', "int"), nullptr);
}

TEST_F(DatatypesTest, ReRegisteringReplacesAndMovesToTheEnd)
{
    // The old record supplies the two functions for its own replacement. They are read as call
    // arguments, and the pointer is not used after the registration.
    const hux_datatype *old = hux_datatype_find(0, "vlan");
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(
        hux_datatype_register(0, "vlan", "VLAN Id", old->from_string, old->to_string, nullptr), 0);
    int vlans = 0;
    const hux_datatype *last = nullptr;
    // Counts the records named vlan and remembers the tail. A count of 2 would mean the old record
    // stayed in the list, and another name at the tail that the new one was not appended.
    for (const hux_datatype *dt = hux_datatype_find(0, "string"); dt != nullptr; dt = dt->next) {
        vlans += strcmp(dt->name, "vlan") == 0 ? 1 : 0;
        last = dt;
    }
    EXPECT_EQ(vlans, 1);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->name, "vlan");
    EXPECT_EQ(format("%{vlan}", 7), "7");
}

TEST_F(DatatypesTest, DenitEmptiesTheRegistryAndConversionsFallBack)
{
    // With the registry empty, a typed conversion prints an error text in its place. The built-ins
    // are registered again before the test ends, so the change is seen in both directions and
    // tear-down starts from the usual state.
    hux_datatypes_denit();
    EXPECT_EQ(hux_datatype_find('b', nullptr), nullptr);
    EXPECT_EQ(hux_datatype_find(0, "8bits"), nullptr);
    EXPECT_EQ(format("%{bool}", 1), "{error:unknown type bool}");
    hux_datatypes_init();
    EXPECT_EQ(format("%{bool}", 1), "True");
}

// One printing case. The text is produced by a callable, not stored, because the parameters are
// built outside the fixture's set-up, when the datatypes need not be registered. The callable runs
// in the test body, after set-up.
struct Conversion {
    const char *what;
    std::function<std::string()> print;
    std::string expected;
};

class ToStringTest : public DatatypesTest, public ::testing::WithParamInterface<Conversion>
{
};

TEST_P(ToStringTest, PrintsTheExactText)
{
    EXPECT_EQ(GetParam().print(), GetParam().expected);
}

const uint8_t mac_bytes[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const uint8_t three_bytes[3] = {1, 2, 3};

// Returns the address of one static bitmap, so just one result can be in use at a time. The caller
// has to free its storage with hux_bitmap_free before calling this again, as each call allocates
// anew.
hux_bitmap *bitmap_54(std::initializer_list<int> bits)
{
    static hux_bitmap bm;
    hux_bitmap_alloc(&bm, 54);
    for (int b : bits) {
        hux_bitmap_set(&bm, b);
    }
    return &bm;
}

std::string print_bitmap(std::initializer_list<int> bits)
{
    hux_bitmap *bm = bitmap_54(bits);
    // The text is a separate string, so it outlives the bitmap freed on the next line.
    std::string s = format("%{hux_bitmap}", bm);
    hux_bitmap_free(bm);
    return s;
}

std::string print_ipv6(const char *text)
{
    // Holds the 128-bit address in network byte order, the form inet_pton writes and the
    // conversion is given.
    uint8_t a[16] = {};
    inet_pton(AF_INET6, text, a);
    return format("%{ipv6a}", a);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Builtins, ToStringTest, ::testing::Values(
    Conversion{"bool 1", [] { return format("%{bool}", 1); }, "True"},
    Conversion{"bool 0", [] { return format("%{bool}", 0); }, "False"},
    Conversion{"ipv4a", [] { return format("%{ipv4a}", 0xC0A80102u); }, "192.168.1.2"},
    Conversion{"ipv6a loopback", [] { return print_ipv6("::1"); }, "::1"},
    Conversion{"ipv6a", [] { return print_ipv6("2001:db8:0:0:1:0:0:1"); }, "2001:db8::1:0:0:1"},
    Conversion{"data", [] { return format("%{data}", three_bytes, 3); }, "01 02 03 "},
    Conversion{"idata", [] { return format("%{idata}", three_bytes, 3); }, "01 02 03 "},
    Conversion{"ip4conn", [] { return format("%{ip4conn}", "10.1.2.3", 65535); }, "10.1.2.3:65535"},
    Conversion{"hux_error 0", [] { return format("%{hux_error}", 0); }, "0::none: No error."},
    Conversion{"hux_error -2", [] { return format("%{hux_error}", -2); },
               "-2::not_found: The requested object was not found."},
    Conversion{"hux_error 5", [] { return format("%{hux_error}", 5); },
               "5::-invalid value for enum type 'hux_error': -invalid value for enum type 'hux_error'"},
    Conversion{"hux_bitmap 0 and 53", [] { return print_bitmap({0, 53}); }, "0 53 "},
    Conversion{"hux_bitmap empty", [] { return print_bitmap({}); }, "None"},
    Conversion{"hux_bitmap null", [] { return format("%{hux_bitmap}", static_cast<hux_bitmap *>(nullptr)); }, "NULL"},
    Conversion{"mac", [] { return format("%{mac}", mac_bytes); }, "00:1a:2b:3c:4d:5e"},
    Conversion{"vlan", [] { return format("%{vlan}", 4095); }, "4095"},
    Conversion{"errno", [] { return format("%{errno}", ENOENT); }, "No such file or directory"},
    Conversion{"signal", [] { return format("%{signal}", 9); }, "9"},
    Conversion{"8bits 5", [] { return format("%{8bits}", 5); }, "00000101"},
    Conversion{"8bits low byte only", [] { return format("%{8bits}", 0x1A5); }, "10100101"},
    Conversion{"mixed arguments stay in step",
               [] { return format("a=%{bool} b=%d c=%{8bits} d=%s e=%{data}", 1, 42, 3, "x", three_bytes, 2); },
               "a=True b=42 c=00000011 d=x e=01 02 "}),
    [](const ::testing::TestParamInfo<Conversion> &param) {
        // Test names may hold only letters, digits and underscores, so other characters are
        // replaced: "hux_error -2" becomes "hux_error__2". Names must stay distinct after this
        // step, which matters when adding a case.
        std::string name = param.param.what;
        for (char &c : name) {
            // The cast is needed because isalnum is undefined for negative values other than EOF,
            // and char may be signed.
            if (!isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });
// clang-format on

TEST_F(DatatypesTest, Ipv6ToStringOfANullAddressFailsWithoutText)
{
    const hux_datatype *dt = hux_datatype_find(0, "ipv6a");
    ASSERT_NE(dt, nullptr);
    hux_datatype_context ctx = {const_cast<hux_datatype *>(dt), hux_pvs_none};
    char *slot = nullptr;
    // The formatter takes a pointer to a va_list, which only a variadic function can make. The
    // lambda supplies one, and its dummy parameter is the named argument that va_start requires.
    auto call = [&](int dummy, ...) {
        va_list ap;
        va_start(ap, dummy);
        const int rv = dt->to_string(&ctx, &ap, &slot);
        va_end(ap);
        return rv;
    };
    EXPECT_EQ(call(0, static_cast<uint8_t *>(nullptr)), -1);
    // On failure the slot keeps its null, so the caller has no text to free.
    EXPECT_EQ(slot, nullptr);
}

// Expected status and result for one input. Rows that fail carry 99, the value the variable holds
// before the call, which checks that a failed parse leaves the output alone.
struct IntCase {
    const char *text;
    int rv;
    int32_t value;
};

TEST(DatatypeFsInt, ParsesHexDecimalAndBareHex)
{
    // Decimal is preferred to bare hex: "10" is ten, and "12abc" gives 12 because reading stops at
    // the first letter. "ff" has no decimal digit to start with, so it is read as hex and gives
    // 255.
    const IntCase cases[] = {
        {"10", 0, 10},    {"ff", 0, 255}, {"0x1f", 0, 31}, {"-5", 0, -5},
        {"12abc", 0, 12}, {"0", 0, 0},    {"", -1, 99},    {"zz", -1, 99},
    };
    for (const IntCase &c : cases) {
        int32_t value = 99;
        EXPECT_EQ(hux_datatype_fs_int(c.text, &value), c.rv) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // A null output pointer is accepted and the text is still judged, while null text is a
    // failure.
    EXPECT_EQ(hux_datatype_fs_int("7", nullptr), 0);
    EXPECT_EQ(hux_datatype_fs_int(nullptr, nullptr), -1);
}

// Numbers that fit 32 bits are read as the patterns "0x%x", "%d" and "%x" of
// the standard scanf read them, tried in that order: white space, signs,
// prefixes and trailing text as sscanf takes them.
TEST(DatatypeFsInt, AgreesWithTheScanPatternsForNumbersThatFit)
{
    const char *texts[] = {"0x1F",
                           "0X1f",
                           "0x",
                           "0xg",
                           "0x 5",
                           " 12",
                           "\t-7",
                           "+9",
                           "-ff",
                           "00x5",
                           "0x-5",
                           "-0x1",
                           "+0x10",
                           "x5",
                           "-",
                           "+",
                           "  ",
                           "0:1",
                           "a:b",
                           "12 34",
                           "1e3",
                           "0x0x5",
                           "ABC",
                           "-abc",
                           "7fffffff",
                           "80000000",
                           "-0",
                           "010",
                           "0x00000000000001"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        unsigned hex = 0;
        int dec = 0;
        int expected_rv = 0;
        int32_t expected = 99;
        // Testing for exactly 1 rejects both a mismatch (0) and input that ends too early (EOF).
        // "0x" thus fails here, and the decimal pattern then reads its 0.
        if (sscanf(text, "0x%x", &hex) == 1) {
            expected = static_cast<int32_t>(hex);
        } else if (sscanf(text, "%d", &dec) == 1) {
            // This branch takes any text with leading decimal digits, even one meant as hex:
            // "7fffffff" gives 7, and "80000000" is eighty million.
            expected = dec;
        } else if (sscanf(text, "%x", &hex) == 1) {
            // Reached only when no decimal number starts the text. "-ff" is read as an unsigned
            // value with the sign applied, 0xffffff01, and the cast turns that into -255.
            expected = static_cast<int32_t>(hex);
        } else {
            expected_rv = -1;
        }
        int32_t value = 99;
        EXPECT_EQ(hux_datatype_fs_int(text, &value), expected_rv);
        EXPECT_EQ(value, expected);
    }
}

// A null name ends each table, so its length is not passed along. An entry added after that row
// would not be found.
const hux_datatype_map colours[] = {{"red", 1}, {"green", 2}, {"blue", 3}, {nullptr, 0}};
// Each value is a separate bit, so that a number can stand for several names at once when this
// table is used as flags.
const hux_datatype_map fruit[] = {{"one", 1}, {"two", 2}, {"four", 4}, {nullptr, 0}};
const hux_datatype_map nothing[] = {{nullptr, 0}};

TEST(DatatypeMap, FindByNameAndByValue)
{
    // The argument is the name here and the value in the other lookup; both return the entry, or
    // null without a match. Names are compared with case, so "Green" is not found.
    ASSERT_NE(hux_datatype_map_find_value(colours, "green"), nullptr);
    EXPECT_EQ(hux_datatype_map_find_value(colours, "green")->value, 2);
    EXPECT_EQ(hux_datatype_map_find_value(colours, "Green"), nullptr);
    ASSERT_NE(hux_datatype_map_find_name(colours, 3), nullptr);
    EXPECT_STREQ(hux_datatype_map_find_name(colours, 3)->name, "blue");
    EXPECT_EQ(hux_datatype_map_find_name(colours, 9), nullptr);
    EXPECT_EQ(hux_datatype_map_find_value(nothing, "red"), nullptr);
}

TEST_F(DatatypesTest, MapDatatypePrintsNamesAndUnknown)
{
    ASSERT_EQ(hux_datatype_register_map(0, "colour", "colour", colours), 0);
    // The value 2 has a row and prints its name; 9 has none and prints a fixed placeholder instead
    // of failing.
    EXPECT_EQ(format("%{colour} %{colour}", 2, 9), "green [Unknown]");
}

TEST_F(DatatypesTest, FlagMapDatatypeListsTheNamesSharingABit)
{
    ASSERT_EQ(hux_datatype_register_fmap(0, "fruit", "fruit flags", fruit), 0);
    const hux_datatype *dt = hux_datatype_find(0, "fruit");
    ASSERT_NE(dt, nullptr);
    EXPECT_EQ(dt->from_string, nullptr) << "flag maps only format";
    // 5 is 1 + 4, so the entries one and four share a bit with it and are listed in table order;
    // two does not.
    EXPECT_EQ(format("%{fruit}", 5), "0x00000005 [ one,four ]");
    EXPECT_EQ(format("%{fruit}", 7), "0x00000007 [ one,two,four ]");
    // Zero prints the number alone, with no brackets. A nonzero value without a matching name,
    // such as 8, keeps the brackets and leaves them empty.
    EXPECT_EQ(format("%{fruit}", 0), "0x00000000");
    EXPECT_EQ(format("%{fruit}", 8), "0x00000008 [ ]");
}

TEST_F(DatatypesTest, FlagMapWithoutEntriesStaysInsideItsText)
{
    ASSERT_EQ(hux_datatype_register_fmap(0, "noflags", "no flags", nothing), 0);
    // With no names to list, the text must still close properly after the opening bracket. -1
    // appears as its 32-bit pattern, 0xffffffff, and has every bit set, yet still matches nothing
    // in an empty table.
    EXPECT_EQ(format("%{noflags}", 5), "0x00000005 [ ]");
    EXPECT_EQ(format("%{noflags}", -1), "0xffffffff [ ]");
    EXPECT_EQ(format("%{noflags}", 0), "0x00000000");
}

} // namespace
