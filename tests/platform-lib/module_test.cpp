// Module frame of the support library: configuration table, log object and
// start-up through the driver library's hux_modules_init.
#include <string>

#include <gtest/gtest.h>

#include "hux/modules_init.h"
#include "support.hpp"
#include "vexa/vexalib.h"

using vexalib_test::BufferStream;

namespace
{

// Lookup by key and the full listing read the same settings. Keys match exactly, including case,
// and an unknown key gives a null pointer. Values are the text of the definitions, so a setting
// defined through another macro shows that macro's name and not its number.
TEST(VexalibModule, ConfigurationTable)
{
    EXPECT_STREQ(vexalib_config_lookup("VEXALIB_CONFIG_I2C_BLOCK_SIZE"), "32");
    EXPECT_STREQ(vexalib_config_lookup("VEXALIB_CONFIG_LOG_BITS_DEFAULT"), "HUX_LOG_BITS_DEFAULT");
    EXPECT_EQ(vexalib_config_lookup("vexalib_config_i2c_block_size"), nullptr);
    EXPECT_EQ(vexalib_config_lookup("NO_SUCH_KEY"), nullptr);

    BufferStream out;
    // The return value equals the number of lines printed, so a new setting changes both this
    // count and the text below.
    EXPECT_EQ(vexalib_config_show(out.get()), 10);
    EXPECT_EQ(out.text(), "VEXALIB_CONFIG_INCLUDE_LOGGING = 1\n"
                          "VEXALIB_CONFIG_LOG_OPTIONS_DEFAULT = HUX_LOG_OPTIONS_DEFAULT\n"
                          "VEXALIB_CONFIG_LOG_BITS_DEFAULT = HUX_LOG_BITS_DEFAULT\n"
                          "VEXALIB_CONFIG_LOG_CUSTOM_BITS_DEFAULT = 0\n"
                          "VEXALIB_CONFIG_PORTING_STDLIB = 1\n"
                          "VEXALIB_CONFIG_PORTING_INCLUDE_STDLIB_HEADERS = 1\n"
                          "VEXALIB_CONFIG_INCLUDE_RUVO = 0\n"
                          "VEXALIB_CONFIG_INCLUDE_I2C = 1\n"
                          "VEXALIB_CONFIG_I2C_BLOCK_SIZE = 32\n"
                          "VEXALIB_CONFIG_I2C_USE_CUSTOM_HEADER = 1\n");
}

TEST(VexalibModule, LogObjectDefaults)
{
    EXPECT_STREQ(__hux_log_vexalib__.name, "vexalib");
    EXPECT_STREQ(__hux_log_vexalib__.destination, "{stderr}");
    EXPECT_EQ(__hux_log_vexalib__.logf, &hux_pvs_logf);
}

TEST(VexalibModule, ModulesInitRegistersTheLog)
{
    EXPECT_EQ(hux_modules_init(), 2);
    // The address is compared, which shows that the list holds the library's own log object and
    // not a copy.
    EXPECT_EQ(hux_log_find("vexalib"), &__hux_log_vexalib__);
    __vexalib_module_init__(); // registering again keeps one entry
    int entries = 0;
    // The log objects are linked through their own next field, so inserting one twice could close
    // the list into a loop. The walk counts matches by address, adding 1 for each.
    for (hux_log *l = hux_log_list(); l != nullptr; l = l->next)
        entries += l == &__hux_log_vexalib__;
    EXPECT_EQ(entries, 1);
}

} // namespace
