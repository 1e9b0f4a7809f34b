// Configuration tables of the runtime and of the formatter.

#include <string>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/runtime_config.h"
#include "zub/zub.h"

namespace
{

// These tests look up configuration rows by name and print whole tables into a buffer stream, for
// the runtime and then for the formatter. Values are compared as the source text of each setting,
// and the show functions' return values are compared with the number of lines printed.
TEST(HuxConfig, LookupByExactName)
{
    EXPECT_STREQ(hux_config_lookup("HUX_CONFIG_LOG_MESSAGE_SIZE"), "256");
    // A string setting keeps its quotation marks as part of the value, while a symbolic one such
    // as LOG_DAEMON stays a name.
    EXPECT_STREQ(hux_config_lookup("HUX_CONFIG_ENV_ARGV_NAME"), "\"HUX_ENV_ARGV\"");
    EXPECT_STREQ(hux_config_lookup("HUX_CONFIG_PVS_SYSLOG_IDENT_DEFAULT"), "\"HUX\"");
    EXPECT_STREQ(hux_config_lookup("HUX_CONFIG_PVS_SYSLOG_FACILITY_DEFAULT"), "LOG_DAEMON");
    EXPECT_STREQ(hux_config_lookup("HUX_CONFIG_HUX_MAIN_FUNCTION"), "hux_main");
    EXPECT_EQ(hux_config_lookup("HUX_CONFIG_NOT_THERE"), nullptr);
    // Lookup is case-sensitive, and a miss gives a null pointer.
    EXPECT_EQ(hux_config_lookup("hux_config_log_message_size"), nullptr);
}

TEST(HuxConfig, ShowPrintsTheTwentyTwoRowsInOrder)
{
    ext_test::BufferStream out;
    EXPECT_EQ(hux_config_show(out.get()), 22);
    const auto lines = ext_test::lines_of(out.text());
    // Stops the test before the indexing below could run past the end; indexes 9 and 19 are the
    // tenth and twentieth rows.
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines.front(), "HUX_CONFIG_INCLUDE_LOGGING = 1");
    EXPECT_EQ(lines[9], "HUX_CONFIG_INCLUDE_MODULES_DENIT = 0");
    EXPECT_EQ(lines[19], "HUX_CONFIG_PVS_SYSLOG_OPTIONS_DEFAULT = LOG_PID");
    EXPECT_EQ(lines.back(), "HUX_CONFIG_INCLUDE_OS_POSIX = 1");
}

TEST(ZubConfig, TableOfTheFormatterDefaults)
{
    EXPECT_STREQ(zub_config_lookup("ZUB_CONFIG_DEFAULT_PUSH_STRING"), "\" = {\"");
    EXPECT_STREQ(zub_config_lookup("ZUB_CONFIG_DEFAULT_POP_STRING"), "\"}\"");
    EXPECT_STREQ(zub_config_lookup("ZUB_CONFIG_DEFAULT_INDENT_STRING"), "\" \"");
    // The value is the name of another macro, not the number it expands to.
    EXPECT_STREQ(zub_config_lookup("ZUB_CONFIG_LOG_BITS_DEFAULT"), "HUX_LOG_BITS_DEFAULT");
    EXPECT_EQ(zub_config_lookup("ZUB_CONFIG_NOT_THERE"), nullptr);
    ext_test::BufferStream out;
    EXPECT_EQ(zub_config_show(out.get()), 12);
    const auto lines = ext_test::lines_of(out.text());
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines.front(), "ZUB_CONFIG_INCLUDE_LOGGING = 1");
    EXPECT_EQ(lines.back(), "ZUB_CONFIG_DEFAULT_INDENT_TERMINATOR = \" \"");
}

} // namespace
