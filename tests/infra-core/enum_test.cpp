// Maps and the enumeration families: the runtime's own and one made from C.

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "hux/error.h"
#include "hux/log_enums.h"
#include "hux/map.h"
#include "test_module.h"

namespace
{

// These tests check lookups in name and value tables by name and by value, then the functions and
// tables of several enumerations. The map tests run against the small table below, which has an
// end entry in the middle so that the effect of the count argument shows. The enumeration tests
// compare names, descriptions, values and table order with literals written out here, so a change
// in a library table fails a test. No state is shared between tests except this constant table.
const hux_map_si sample_map[] = {{"alpha", 1}, {"beta", 2},   {"gamma", 2},
                                 {nullptr, 0}, {"hidden", 9}, {nullptr, 0}};

// A name search returns 1 on a hit and 0 on a miss, and stores the value only on a hit. The start
// value -7 occurs nowhere in the table, so a stray write would show.
TEST(Map, SearchByName)
{
    int value = -7;
    EXPECT_EQ(hux_map_si_s(&value, "beta", sample_map, 0), 1);
    EXPECT_EQ(value, 2);
    // Set back to -7 so that one check after the four misses below covers them all. The misses
    // include an empty and a null name, which are answered with 0.
    value = -7;
    EXPECT_EQ(hux_map_si_s(&value, "Beta", sample_map, 0), 0) << "case matters";
    EXPECT_EQ(hux_map_si_s(&value, "bet", sample_map, 0), 0) << "no prefixes";
    EXPECT_EQ(hux_map_si_s(&value, "", sample_map, 0), 0);
    EXPECT_EQ(hux_map_si_s(&value, nullptr, sample_map, 0), 0);
    EXPECT_EQ(value, -7) << "untouched on a miss";
    // A null result pointer turns the search into a plain test for existence.
    EXPECT_EQ(hux_map_si_s(nullptr, "alpha", sample_map, 0), 1);
    // count 0 stops at the first end entry; a count covering it goes on.
    EXPECT_EQ(hux_map_si_s(&value, "hidden", sample_map, 0), 0);
    // The count does not limit the search. It covers entries 0 to 3, so the end entry at index 3
    // no longer stops it, and "hidden" at index 4 is still found.
    EXPECT_EQ(hux_map_si_s(&value, "hidden", sample_map, 4), 1);
    EXPECT_EQ(value, 9);
}

// Both "beta" and "gamma" carry the value 2. The search runs from the front, so "beta" wins, and
// the order of entries decides which name a shared value gets.
TEST(Map, SearchByValueGivesTheFirstName)
{
    const char *name = "untouched";
    EXPECT_EQ(hux_map_si_i(&name, 2, sample_map, 0), 1);
    EXPECT_STREQ(name, "beta");
    name = "untouched";
    EXPECT_EQ(hux_map_si_i(&name, 5, sample_map, 0), 0);
    EXPECT_STREQ(name, "untouched");
    EXPECT_EQ(hux_map_si_i(nullptr, 1, sample_map, 0), 1);
    // The value 9 sits behind the first end entry, so this misses and leaves name as it was. With
    // count 5 the entries 0 to 4 are covered and the next call reaches it.
    EXPECT_EQ(hux_map_si_i(&name, 9, sample_map, 0), 0);
    EXPECT_EQ(hux_map_si_i(&name, 9, sample_map, 5), 1);
    EXPECT_STREQ(name, "hidden");
}

// The name and description functions return a printable text even for a number that is no member,
// so their result can go straight into a message. Both give the same text in that case.
TEST(Enum, ErrorFamily)
{
    EXPECT_STREQ(hux_error_name(HUX_ERROR_NOT_FOUND), "not_found");
    EXPECT_STREQ(hux_error_name(static_cast<hux_error>(5)),
                 "-invalid value for enum type 'hux_error'");
    EXPECT_STREQ(hux_error_desc(static_cast<hux_error>(5)),
                 "-invalid value for enum type 'hux_error'");
    EXPECT_STREQ(hux_error_desc(HUX_ERROR_PARAM), "One of the function parameters was invalid.");
    EXPECT_STREQ(hux_error_desc(HUX_ERROR_NONE), "No error.");
    EXPECT_STREQ(hux_error_desc(HUX_ERROR_INTERNAL), "An unexpected internal error occurred.");
    hux_error e = HUX_ERROR_NONE;
    // The value functions report 0 for success and -1 for a miss, unlike the map searches above,
    // which return 1 and 0.
    EXPECT_EQ(hux_error_value("internal", &e, 0), 0);
    EXPECT_EQ(e, HUX_ERROR_INTERNAL);
    EXPECT_EQ(hux_error_value("Internal", &e, 0), -1);
    EXPECT_EQ(e, HUX_ERROR_INTERNAL) << "untouched on a miss";
    EXPECT_EQ(hux_error_valid(HUX_ERROR_PARAM), 1);
    // Members are not simply the small positive numbers; not_found, for one, is -2.
    EXPECT_EQ(hux_error_valid(static_cast<hux_error>(1)), 0);
    // Index 4 is the end entry, recognised by its null name. A new error member in the table would
    // move it and fail here.
    EXPECT_EQ(hux_error_map[4].name, nullptr);
    EXPECT_EQ(hux_error_map[4].value, 0);
    EXPECT_EQ(HUX_ERROR_NOT_FOUND, -2);
}

// One row per member of the log enumerations.
struct member {
    const hux_map_si *map;
    const hux_map_si *desc_map;
    const char *name;
    int value;
};

// The lists below repeat the member names in order, so that position i in a list must equal the
// value i in the library's map. Inserting or swapping a member there means changing the list here
// as well.
TEST(Enum, LogEnumerationsInDeclarationOrder)
{
    const char *flags[] = {"msg",         "fatal",        "error",        "warn",
                           "info",        "verbose",      "trace",        "internal",
                           "bug",         "ftrace",       "syslog_emerg", "syslog_alert",
                           "syslog_crit", "syslog_error", "syslog_warn",  "syslog_notice",
                           "syslog_info", "syslog_debug"};
    const char *options[] = {"enable", "file_line", "func", "timestamp"};
    const char *targets[] = {"to_dbglog", "to_syslog", "to_stdout", "to_stderr"};
    // Each row joins two enumerations with the same names: one numbered by position, the other
    // with one bit per position.
    struct family {
        const hux_map_si *map, *desc_map, *bit_map, *bit_desc_map;
        const char *const *names;
        int count;
    } families[] = {
        {hux_log_flag_map, hux_log_flag_desc_map, hux_log_bit_map, hux_log_bit_desc_map, flags, 18},
        {hux_log_option_map, hux_log_option_desc_map, hux_log_option_bit_map,
         hux_log_option_bit_desc_map, options, 4},
        {hux_log_handler_option_map, hux_log_handler_option_desc_map, hux_log_handler_flag_map,
         hux_log_handler_flag_desc_map, targets, 4},
    };
    for (const family &f : families) {
        // For i = 3 in the first family the name is "warn", its value 3 and its bit 1 << 3 = 8.
        for (int i = 0; i < f.count; i++) {
            // The same checks run for every member, so the name is attached to failure messages to
            // tell which one failed.
            SCOPED_TRACE(f.names[i]);
            EXPECT_STREQ(f.map[i].name, f.names[i]);
            EXPECT_EQ(f.map[i].value, i);
            EXPECT_STREQ(f.bit_map[i].name, f.names[i]);
            EXPECT_EQ(f.bit_map[i].value, 1 << i);
            // A description map keeps its text in the name field. These members have the text
            // "None", which is a real string and not a null pointer.
            EXPECT_STREQ(f.desc_map[i].name, "None");
            EXPECT_EQ(f.desc_map[i].value, i);
            EXPECT_STREQ(f.bit_desc_map[i].name, "None");
        }
        // The end entry must follow directly after the last listed member, at index 18 for the
        // flags. A member added to the library but not to the list is caught here.
        EXPECT_EQ(f.map[f.count].name, nullptr);
        EXPECT_EQ(f.bit_map[f.count].name, nullptr);
    }
}

TEST(Enum, LogEnumerationFunctions)
{
    hux_log_option option = HUX_LOG_OPTION_ENABLE;
    EXPECT_EQ(hux_log_option_value("timestamp", &option, 0), 0);
    EXPECT_EQ(option, 3);
    EXPECT_EQ(hux_log_option_value("Timestamp", &option, 0), -1);
    // 0x3 is the bits of msg and fatal together. Only single members count as valid, so a combined
    // mask must not be checked with this function.
    EXPECT_EQ(hux_log_bit_valid(static_cast<hux_log_bit>(0x3)), 0);
    EXPECT_EQ(hux_log_bit_valid(HUX_LOG_BIT_SYSLOG_DEBUG), 1);
    // syslog_debug has position 17, and 1 << 17 is 0x20000.
    EXPECT_EQ(HUX_LOG_BIT_SYSLOG_DEBUG, 0x20000);

    EXPECT_STREQ(hux_log_flag_name(HUX_LOG_FLAG_SYSLOG_NOTICE), "syslog_notice");
    // The 18 flags have the values 0 to 17, so 18 is the first number past the end.
    EXPECT_STREQ(hux_log_flag_name(static_cast<hux_log_flag>(18)),
                 "-invalid value for enum type 'hux_log_flag'");
    EXPECT_STREQ(hux_log_flag_desc(HUX_LOG_FLAG_BUG), "None");
    hux_log_flag flag = HUX_LOG_FLAG_MSG;
    EXPECT_EQ(hux_log_flag_value("ftrace", &flag, 0), 0);
    EXPECT_EQ(flag, HUX_LOG_FLAG_FTRACE);

    EXPECT_STREQ(hux_log_bit_name(HUX_LOG_BIT_WARN), "warn");
    EXPECT_STREQ(hux_log_bit_desc(static_cast<hux_log_bit>(3)),
                 "-invalid value for enum type 'hux_log_bit'");
    hux_log_bit bit = HUX_LOG_BIT_MSG;
    EXPECT_EQ(hux_log_bit_value("info", &bit, 0), 0);
    // info is at position 4, so its bit is 1 << 4 = 0x10.
    EXPECT_EQ(bit, 0x10);

    EXPECT_STREQ(hux_log_option_name(HUX_LOG_OPTION_FUNC), "func");
    EXPECT_EQ(hux_log_option_valid(HUX_LOG_OPTION_TIMESTAMP), 1);
    EXPECT_EQ(hux_log_option_valid(static_cast<hux_log_option>(4)), 0);
    EXPECT_STREQ(hux_log_option_bit_name(HUX_LOG_OPTION_BIT_FILE_LINE), "file_line");
    EXPECT_EQ(hux_log_option_bit_valid(static_cast<hux_log_option_bit>(3)), 0);
    hux_log_option_bit obit = HUX_LOG_OPTION_BIT_ENABLE;
    EXPECT_EQ(hux_log_option_bit_value("timestamp", &obit, 0), 0);
    // The same name gives 3 in the option enumeration above and 1 << 3 = 8 here, so the two types
    // must not be mixed up.
    EXPECT_EQ(obit, 8);

    EXPECT_STREQ(hux_log_handler_option_name(HUX_LOG_HANDLER_OPTION_TO_STDOUT), "to_stdout");
    hux_log_handler_option hopt = HUX_LOG_HANDLER_OPTION_TO_DBGLOG;
    EXPECT_EQ(hux_log_handler_option_value("to_syslog", &hopt, 0), 0);
    EXPECT_EQ(hopt, 1);
    EXPECT_STREQ(hux_log_handler_option_desc(static_cast<hux_log_handler_option>(9)),
                 "-invalid value for enum type 'hux_log_handler_option'");
    EXPECT_STREQ(hux_log_handler_flag_name(HUX_LOG_HANDLER_FLAG_TO_STDERR), "to_stderr");
    EXPECT_EQ(hux_log_handler_flag_valid(HUX_LOG_HANDLER_FLAG_TO_SYSLOG), 1);
    EXPECT_EQ(hux_log_handler_flag_valid(static_cast<hux_log_handler_flag>(3)), 0);
    hux_log_handler_flag hflag = HUX_LOG_HANDLER_FLAG_TO_DBGLOG;
    EXPECT_EQ(hux_log_handler_flag_value("to_stderr", &hflag, 0), 0);
    EXPECT_EQ(hflag, 8);
    // A null name counts as a miss and gives -1.
    EXPECT_EQ(hux_log_handler_flag_value(nullptr, &hflag, 0), -1);
}

// This family has gaps and two members with one value, so values and table positions differ: amber
// is entry 2 with the value 4.
TEST(Enum, FamilyGeneratedFromC)
{
    EXPECT_EQ(CORETEST_COLOUR_AMBER, 4);
    EXPECT_STREQ(coretest_colour_name(CORETEST_COLOUR_AMBER), "amber");
    EXPECT_STREQ(coretest_colour_name(CORETEST_COLOUR_GREEN_ALIAS), "green")
        << "the first member with the value";
    EXPECT_STREQ(coretest_colour_desc(CORETEST_COLOUR_GREEN), "Steady green.");
    // The value 2 lies in a gap below amber's 4, as does the 3 checked further down. Validity
    // therefore depends on the members and not on a range.
    EXPECT_STREQ(coretest_colour_name(static_cast<coretest_colour>(2)),
                 "-invalid value for enum type 'coretest_colour'");
    coretest_colour colour = CORETEST_COLOUR_OFF;
    // The alias can be looked up by its own name although the way back from its value gives
    // "green".
    EXPECT_EQ(coretest_colour_value("green_alias", &colour, 0), 0);
    EXPECT_EQ(colour, CORETEST_COLOUR_GREEN);
    EXPECT_EQ(coretest_colour_value("purple", &colour, 0), -1);
    EXPECT_EQ(coretest_colour_valid(CORETEST_COLOUR_AMBER), 1);
    EXPECT_EQ(coretest_colour_valid(static_cast<coretest_colour>(3)), 0);
    EXPECT_STREQ(coretest_colour_map[3].name, "green_alias");
    EXPECT_STREQ(coretest_colour_desc_map[2].name, "Steady amber.");
    EXPECT_EQ(coretest_colour_map[4].name, nullptr);
}

} // namespace
