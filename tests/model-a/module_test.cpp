// Identity, start-up and object list of the model-A driver library.
#include "hux/hux.h"
#include "vexa/status.h"
#include "vexa/sysi.h"
#include "x86_64_tarn_m71_q5/config.h"
#include "x86_64_tarn_m71_q5/module.h"

#include "vexa_test/buffer_stream.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

// Calls the library's entry points directly and checks the platform identity, the module start-up,
// the configuration table and the object list. The helper prints the configuration into a memory
// stream and puts the returned row count before the text, so one string comparison covers both.
// The object tests fill their tables with a marker before the first call, so that entries written,
// cleared and left alone can be told apart.
std::string shown_config()
{
    vexa_test::BufferStream out;
    int rows = x86_64_tarn_m71_q5_config_show(out.get());
    return std::to_string(rows) + "\n" + out.text();
}

TEST(ModelAIdentity, PlatformNameVersionAndInit)
{
    EXPECT_STREQ(vexa_sysi_platform_get(), "x86-64-tarn-m71-q5-r0");
    EXPECT_EQ(__vexa_platform_version__, 1);
    EXPECT_EQ(vexa_sysi_init(), ST_OK);
    // No node is created; the configuration printed further down has INCLUDE_RUVO at 0.
    EXPECT_EQ(x86_64_tarn_m71_q5_ruvo_node_create(), nullptr);
}

TEST(ModelAIdentity, ModulesInitRunsBothModulesAndRegistersTheirLogs)
{
    // The result counts the modules run, not the logs newly registered, so the second call below
    // gives 2 again.
    EXPECT_EQ(hux_modules_init(), 2);
    hux_log *log = hux_log_find("x86_64_tarn_m71_q5");
    ASSERT_NE(log, nullptr);
    // Compares addresses, so the lookup must hand out the driver's own log object and not a copy
    // of it.
    EXPECT_EQ(log, &__hux_log_x86_64_tarn_m71_q5__);
    EXPECT_NE(hux_log_find("vexalib"), nullptr);
    // A second start-up registers nothing twice.
    EXPECT_EQ(hux_modules_init(), 2);
    // Walks the whole list, because a lookup by name gives back a single pointer and could not
    // show a duplicate.
    int entries = 0;
    for (hux_log *l = hux_log_list(); l != nullptr; l = l->next) {
        entries += std::string(l->name) == "x86_64_tarn_m71_q5";
    }
    EXPECT_EQ(entries, 1);
}

TEST(ModelAConfig, LookupIsExactAndCaseSensitive)
{
    EXPECT_STREQ(x86_64_tarn_m71_q5_config_lookup("X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_MAX"),
                 "19000");
    // The value is the macro's name as text, not the number it stands for, unlike the plain 19000
    // above.
    EXPECT_STREQ(x86_64_tarn_m71_q5_config_lookup("X86_64_TARN_M71_Q5_CONFIG_LOG_OPTIONS_DEFAULT"),
                 "HUX_LOG_OPTIONS_DEFAULT");
    EXPECT_EQ(x86_64_tarn_m71_q5_config_lookup("x86_64_tarn_m71_q5_config_sys_fan_rpm_max"),
              nullptr);
    // This name is the start of two real keys, the ones ending in _MAX and _FAILED, and must match
    // neither.
    EXPECT_EQ(x86_64_tarn_m71_q5_config_lookup("X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM"), nullptr);
}

TEST(ModelAConfig, ShowPrintsTwelveRowsInOrder)
{
    // The first line is the returned row count. A new setting needs both that number and its row
    // changed here, at its place in the order.
    EXPECT_EQ(shown_config(),
              "12\n"
              "X86_64_TARN_M71_Q5_CONFIG_INCLUDE_LOGGING = 1\n"
              "X86_64_TARN_M71_Q5_CONFIG_LOG_OPTIONS_DEFAULT = HUX_LOG_OPTIONS_DEFAULT\n"
              "X86_64_TARN_M71_Q5_CONFIG_LOG_BITS_DEFAULT = HUX_LOG_BITS_DEFAULT\n"
              "X86_64_TARN_M71_Q5_CONFIG_LOG_CUSTOM_BITS_DEFAULT = 0\n"
              "X86_64_TARN_M71_Q5_CONFIG_PORTING_STDLIB = 1\n"
              "X86_64_TARN_M71_Q5_CONFIG_PORTING_INCLUDE_STDLIB_HEADERS = 1\n"
              "X86_64_TARN_M71_Q5_CONFIG_INCLUDE_RUVO = 0\n"
              "X86_64_TARN_M71_Q5_CONFIG_INCLUDE_DEBUG = 0\n"
              "X86_64_TARN_M71_Q5_CONFIG_LPMODE_DEFAULT = 0\n"
              "X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_MAX = 19000\n"
              "X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_FAILED = 1000\n"
              "X86_64_TARN_M71_Q5_CONFIG_PSU_FAN_RPM_MAX = 18000\n");
}

// The top byte is the object type and the rest its number, counted from 1: six of type 2, six of
// type 3, two of type 4 and eight of type 5 make 22. The supplies' own fans, 0x03000007 and
// 0x03000008, are not listed.
constexpr std::array<oid, 22> expected_objects = {
    0x02000001, 0x02000002, 0x02000003, 0x02000004, 0x02000005, 0x02000006, 0x03000001, 0x03000002,
    0x03000003, 0x03000004, 0x03000005, 0x03000006, 0x04000001, 0x04000002, 0x05000001, 0x05000002,
    0x05000003, 0x05000004, 0x05000005, 0x05000006, 0x05000007, 0x05000008,
};

TEST(ModelAObjects, ListFillsExactlyTwentyTwoEntries)
{
    std::array<oid, 22> table{};
    table.fill(0xdeadbeef);
    EXPECT_EQ(vexa_sysi_oids_get(table.data(), 22), ST_OK);
    EXPECT_EQ(table, expected_objects);
}

TEST(ModelAObjects, LargerTableIsClearedPastTheList)
{
    std::array<oid, 100> table{};
    table.fill(0xdeadbeef);
    EXPECT_EQ(vexa_sysi_oids_get(table.data(), 100), ST_OK);
    // Entries 23 to 100 must be 0 and not the marker, so a reader of a larger table can stop at
    // the first 0.
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i], i < 22 ? expected_objects[i] : 0u) << "entry " << i + 1;
    }
}

TEST(ModelAObjects, SmallerTableGetsOnlyWhatFits)
{
    // Five entries of capacity inside a larger array: nothing past them changes.
    std::array<oid, 8> table{};
    table.fill(0xdeadbeef);
    // The capacity counts entries, not bytes: 5 gives the first five ids.
    EXPECT_EQ(vexa_sysi_oids_get(table.data(), 5), ST_OK);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(table[i], expected_objects[i]);
    }
    for (size_t i = 5; i < table.size(); ++i) {
        EXPECT_EQ(table[i], 0xdeadbeefu) << "entry " << i + 1 << " is past the capacity";
    }
    // Capacity 0 is accepted too. The first entry must still hold its id from the call before, so
    // the table is not cleared.
    EXPECT_EQ(vexa_sysi_oids_get(table.data(), 0), ST_OK);
    EXPECT_EQ(table[0], expected_objects[0]);
}

} // namespace
