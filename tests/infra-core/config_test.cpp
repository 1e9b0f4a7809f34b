// Configuration tables made with the table macros.

#include <gtest/gtest.h>
#include <string>

#include "hux/config_table.h"
#include "test_module.h"
#include "test_support.h"

namespace
{

// Only the whole name with the same case finds a setting, so both the lower-case spelling and the
// bare prefix CORETEST_CONFIG give null, as does a null name.
TEST(ConfigTable, LookupIsExactAndValuesAreSourceText)
{
    EXPECT_STREQ(coretest_config_lookup("CORETEST_CONFIG_PORTS"), "54");
    // The value is the text written in the table, so the two quote characters belong to the string
    // that comes back.
    EXPECT_STREQ(coretest_config_lookup("CORETEST_CONFIG_NAME"), "\"model-x\"")
        << "a string setting keeps its quotes";
    EXPECT_STREQ(coretest_config_lookup("CORETEST_CONFIG_MODE"), "HUX_LOG_FLAG_INFO")
        << "a symbol stays a symbol";
    EXPECT_STREQ(coretest_config_lookup("CORETEST_CONFIG_TEXT"), "free text");
    EXPECT_EQ(coretest_config_lookup("coretest_config_ports"), nullptr);
    EXPECT_EQ(coretest_config_lookup("CORETEST_CONFIG"), nullptr);
    EXPECT_EQ(coretest_config_lookup(nullptr), nullptr);
}

TEST(ConfigTable, ShowPrintsEveryEntryInOrder)
{
    coretest::buffer_stream buffer;
    // The result counts entries, not characters: four settings, four lines.
    EXPECT_EQ(coretest_config_show(buffer.get()), 4);
    EXPECT_EQ(buffer.text(), "CORETEST_CONFIG_PORTS = 54\n"
                             "CORETEST_CONFIG_NAME = \"model-x\"\n"
                             "CORETEST_CONFIG_MODE = HUX_LOG_FLAG_INFO\n"
                             "CORETEST_CONFIG_TEXT = free text\n");
    // An entry with a null name follows the four settings, so a loop over the array can stop there
    // without knowing its length.
    EXPECT_EQ(coretest_config_settings[4].name, nullptr);
}

} // namespace
