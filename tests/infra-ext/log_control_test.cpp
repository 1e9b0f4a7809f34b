// Run-time control of log objects: show, flags, options, output redirection.

#include <string>

#include <gtest/gtest.h>

#include "ext_test_util.h"
#include "hux/log.h"
#include "hux/log_control.h"

namespace
{

// Changes log objects at run time and checks both the getters and the fields behind them. Most
// tests build a log of their own with make_log and alter it by name or by number; options, common
// flags and custom flags are separate bit words, and output is a function with its cookie. The
// last test works through the registry instead, on two static logs that outlive it. This map gives
// the custom flags names, one of which, warn, is also a common flag.
const hux_map_si custom_map[] = {{"alpha", 0}, {"beta", 3}, {"warn", 5}, {nullptr, 0}};

// Returns a fresh log by value, so changes made by one test do not reach another. The initialiser
// is positional and has to follow the field order of hux_log.
hux_log make_log(const char *name)
{
    return hux_log{name,
                   HUX_LOG_OPTIONS_DEFAULT,
                   HUX_LOG_BITS_DEFAULT,
                   custom_map,
                   0,
                   hux_pvs_logf,
                   hux_pvs_stderr,
                   nullptr,
                   1,
                   "{stderr}"};
}

TEST(LogShow, ListsOptionsAndFlagsByName)
{
    hux_log log = make_log("ext_show");
    log.options = 0x9;          // enable, timestamp
    log.common_flags = 0x5;     // msg, error
    log.custom_flags = 1u << 3; // beta
    ext_test::BufferStream out;
    // Options 0x9 are bits 0 and 3, leaving file_line and func as disabled; common flags 0x5 are
    // bits 0 and 2. In the last list warn stands twice, first as the common flag and then as the
    // custom one, since each word is listed on its own.
    hux_log_show(&log, out.get());
    EXPECT_EQ(out.text(), "name: ext_show\n"
                          "dest: {stderr}\n"
                          "enabled options: enable timestamp \n"
                          "disabled options: file_line func \n"
                          "enabled: msg error beta \n"
                          "disabled: fatal warn info verbose trace internal bug ftrace "
                          "syslog_emerg syslog_alert syslog_crit syslog_error syslog_warn "
                          "syslog_notice syslog_info syslog_debug alpha warn \n");
}

TEST(LogShow, NothingToListSaysNone)
{
    hux_log log = make_log("ext_none");
    // Without a map there are no custom names to list, which is what lets the disabled list come
    // out empty.
    log.custom_map = nullptr;
    log.options = 0;
    // The low 18 bits, one for each common flag.
    log.common_flags = 0x3FFFF;
    ext_test::BufferStream out;
    hux_log_show(&log, out.get());
    EXPECT_EQ(out.text(), "name: ext_none\n"
                          "dest: {stderr}\n"
                          "enabled options: none.\n"
                          "disabled options: enable file_line func timestamp \n"
                          "enabled: msg fatal error warn info verbose trace internal bug ftrace "
                          "syslog_emerg syslog_alert syslog_crit syslog_error syslog_warn "
                          "syslog_notice syslog_info syslog_debug \n"
                          "disabled: none\n");
    // The stream keeps what was written before, so it is emptied to search the second listing
    // alone.
    out.clear();
    log.options = 0xF;
    log.common_flags = 0;
    hux_log_show(&log, out.get());
    // The empty lists are worded differently: this one has a point and a blank, the disabled flags
    // above have neither.
    EXPECT_NE(out.text().find("disabled options: none. \n"), std::string::npos);
    EXPECT_NE(out.text().find("enabled: none.\n"), std::string::npos);
}

TEST(LogFlags, AllClearsEveryCommonAndCustomFlag)
{
    hux_log log = make_log("ext_all");
    // Bits 0, 3 and 5, the numbers of alpha, beta and warn, so every named custom flag starts out
    // set.
    log.custom_flags = 0x29;
    EXPECT_EQ(hux_log_flag_get(&log, "all"), 1);
    EXPECT_EQ(hux_log_flag_set(&log, "all", 0), 1);
    EXPECT_EQ(log.common_flags, 0u);
    EXPECT_EQ(log.custom_flags, 0u);
    EXPECT_EQ(hux_log_flag_get(&log, "all"), 0);
    EXPECT_EQ(hux_log_flag_set(&log, "all", 1), 1);
    EXPECT_EQ(log.common_flags, 0x3FFFFu) << "the 18 common flags";
    EXPECT_EQ(hux_log_flag_get(&log, "error"), 1);
    // "all" also reaches the custom word: beta was cleared above and is on again.
    EXPECT_EQ(hux_log_flag_get(&log, "beta"), 1);
}

TEST(LogFlags, NamesResolveCustomFirstThenCommon)
{
    hux_log log = make_log("ext_names");
    log.common_flags = 0;
    EXPECT_EQ(hux_log_flag_set(&log, "verbose", 1), 1);
    // Flag numbers follow the order in which show lists them, from msg as 0, so verbose is bit 5.
    EXPECT_EQ(log.common_flags, 1u << 5);
    EXPECT_EQ(hux_log_flag_get(&log, "verbose"), 1);
    // "warn" is a custom flag of this log (number 5): the custom bit, not the common one.
    EXPECT_EQ(hux_log_flag_set(&log, "warn", 1), 1);
    EXPECT_EQ(log.custom_flags, 1u << 5);
    // Both words now hold bit 5 for different reasons: verbose is common number 5 and this log's
    // warn is custom number 5. Had the common warn been set, number 3, this word would read 0x28.
    EXPECT_EQ(log.common_flags, 1u << 5);
    EXPECT_EQ(hux_log_flag_set(&log, "beta", 1), 1);
    EXPECT_EQ(log.custom_flags, (1u << 5) | (1u << 3));
    EXPECT_EQ(hux_log_flag_set(&log, "beta", 0), 1);
    EXPECT_EQ(hux_log_flag_get(&log, "beta"), 0);
}

TEST(LogFlags, UnknownNamesAndEmptyLogs)
{
    hux_log log = make_log("ext_unknown");
    const uint32_t before = log.common_flags;
    // An unknown name gives 0 from the setter but -1 from the getter, where 0 already means that
    // the flag is known and off.
    EXPECT_EQ(hux_log_flag_set(&log, "loud", 1), 0);
    EXPECT_EQ(hux_log_flag_get(&log, "loud"), -1);
    EXPECT_EQ(hux_log_flag_get(&log, "Error"), -1) << "names compare exactly";
    EXPECT_EQ(log.common_flags, before);
    EXPECT_EQ(hux_log_flag_get(nullptr, "error"), -1);
    EXPECT_EQ(hux_log_flag_set(nullptr, "error", 1), 0);
    EXPECT_EQ(hux_log_fid_get(nullptr, 2), -1);
    EXPECT_EQ(hux_log_fid_set(nullptr, 2, 1), 0);
    EXPECT_EQ(hux_log_custom_fid_get(nullptr, 2), -1);
    EXPECT_EQ(hux_log_custom_fid_set(nullptr, 2, 1), 0);
    // For a null log the option getter answers 0, unlike the flag getters with their -1, so its
    // result does not tell a missing log from an option that is off.
    EXPECT_EQ(hux_log_option_get(nullptr, 0), 0);
    EXPECT_EQ(hux_log_option_set(nullptr, 0, 1), 0);
}

TEST(LogFlags, ByNumber)
{
    hux_log log = make_log("ext_fid");
    log.common_flags = 0;
    EXPECT_EQ(hux_log_fid_set(&log, HUX_LOG_FLAG_SYSLOG_DEBUG, 1), 1);
    // The last of the 18 common flags is number 17, and 1 shifted by 17 is 0x20000.
    EXPECT_EQ(log.common_flags, 0x20000u);
    EXPECT_EQ(hux_log_fid_get(&log, HUX_LOG_FLAG_SYSLOG_DEBUG), 1);
    EXPECT_EQ(hux_log_fid_get(&log, HUX_LOG_FLAG_ERROR), 0);
    EXPECT_EQ(hux_log_fid_set(&log, HUX_LOG_FLAG_SYSLOG_DEBUG, 0), 1);
    EXPECT_EQ(log.common_flags, 0u);
    // Access by number needs no name: 4 is not in custom_map.
    EXPECT_EQ(hux_log_custom_fid_set(&log, 4, 1), 1);
    EXPECT_EQ(log.custom_flags, 0x10u);
    EXPECT_EQ(hux_log_custom_fid_get(&log, 4), 1);
    // A number outside the 32-bit word changes nothing.
    EXPECT_EQ(hux_log_fid_set(&log, 40, 1), 1);
    // Shifting a 32-bit value by 40 is undefined in C++, so such a number has to stay out of the
    // word. The setter still returns 1, which therefore means that there was a log, not that a bit
    // changed.
    EXPECT_EQ(log.common_flags, 0u);
    EXPECT_EQ(hux_log_fid_get(&log, 40), 0);
}

TEST(LogOptions, ByNumberAndByName)
{
    hux_log log = make_log("ext_opt");
    EXPECT_EQ(hux_log_option_get(&log, HUX_LOG_OPTION_TIMESTAMP), 1);
    EXPECT_EQ(hux_log_option_set(&log, HUX_LOG_OPTION_TIMESTAMP, 0), 1);
    // The default is enable and timestamp, 0x9; without bit 3 it is 0x1, and func, bit 2, makes it
    // 0x5 below.
    EXPECT_EQ(log.options, 0x1u);
    EXPECT_EQ(hux_log_option_name_set(&log, "func", 1), 1);
    EXPECT_EQ(log.options, 0x5u);
    EXPECT_EQ(hux_log_option_name_get(&log, "func"), 1);
    EXPECT_EQ(hux_log_option_name_get(&log, "file_line"), 0);
    // An unknown option name gives -1 from the setter too, where the flag setter gives 0.
    EXPECT_EQ(hux_log_option_name_set(&log, "Func", 1), -1);
    EXPECT_EQ(hux_log_option_name_get(&log, "loud"), -1);
    EXPECT_EQ(log.options, 0x5u);
}

// The cookie must be a std::string that lives as long as the log writes to it. The flag number
// goes before each line, so a test can check both in one comparison.
void capture_logf(void *cookie, int flag, const char *line)
{
    auto *seen = static_cast<std::string *>(cookie);
    *seen += std::to_string(flag) + ":" + line;
}

TEST(LogOutput, PvsAndOutputFunction)
{
    hux_log log = make_log("ext_out");
    ext_test::BufferStream out;
    EXPECT_EQ(hux_log_pvs_get(&log), hux_pvs_stderr);
    // The setter hands back the previous cookie, which lets a caller restore it later.
    EXPECT_EQ(hux_log_pvs_set(&log, out.get()), static_cast<void *>(hux_pvs_stderr));
    EXPECT_EQ(hux_log_pvs_get(&log), out.get());
    EXPECT_STREQ(log.destination, "{stderr}") << "pvs_set leaves the destination text";
    // Drops the time stamp, so the output can be compared exactly.
    log.options = 0;
    hux_log_common(&log, HUX_LOG_FLAG_ERROR, nullptr, 0, "f", "file.c", 1, "[ext] bad %d", 7);
    EXPECT_EQ(out.text(), "[ext] bad 7\n");

    std::string seen;
    EXPECT_EQ(hux_logf_set(&log, "{capture}", capture_logf, &seen), 0);
    EXPECT_STREQ(log.destination, "{capture}");
    // Once another function is installed the cookie is no stream, so the getter gives null rather
    // than the string's address as a stream.
    EXPECT_EQ(hux_log_pvs_get(&log), nullptr) << "not a stream output any more";
    hux_log_f f = nullptr;
    void *cookie = nullptr;
    hux_logf_get(&log, &f, &cookie);
    EXPECT_EQ(f, capture_logf);
    EXPECT_EQ(cookie, &seen);
    hux_log_common(&log, HUX_LOG_FLAG_WARN, nullptr, 0, "f", "file.c", 1, "[ext] careful");
    // 3 is the number of the common warn flag. The newline is already part of the line when the
    // output function receives it.
    EXPECT_EQ(seen, "3:[ext] careful\n");
    EXPECT_EQ(hux_log_pvs_set(nullptr, out.get()), nullptr);
}

// The registry keeps its logs for the life of the process.
hux_log registered_a = make_log("ext_reg_a");
hux_log registered_b = make_log("ext_reg_b");

TEST(LogAll, AppliesToEveryRegisteredLog)
{
    hux_log_register(&registered_a);
    hux_log_register(&registered_b);
    ext_test::BufferStream out;
    EXPECT_EQ(hux_log_flag_set_all("verbose", 1), 0);
    EXPECT_EQ(hux_log_flag_get(&registered_a, "verbose"), 1);
    EXPECT_EQ(hux_log_flag_get(&registered_b, "verbose"), 1);
    EXPECT_EQ(hux_log_fid_set_all(HUX_LOG_FLAG_TRACE, 1), 0);
    EXPECT_EQ(hux_log_fid_get(&registered_b, HUX_LOG_FLAG_TRACE), 1);
    // Custom number 2 has no name in custom_map, so this works on the bit alone.
    EXPECT_EQ(hux_log_custom_fid_set_all(2, 1), 0);
    EXPECT_EQ(hux_log_custom_fid_get(&registered_a, 2), 1);
    EXPECT_EQ(hux_log_option_set_all(HUX_LOG_OPTION_FUNC, 1), 0);
    EXPECT_EQ(hux_log_option_get(&registered_a, HUX_LOG_OPTION_FUNC), 1);
    EXPECT_EQ(hux_log_option_name_set_all("file_line", 1), 0);
    EXPECT_EQ(hux_log_option_name_get(&registered_b, "file_line"), 1);
    EXPECT_EQ(hux_log_pvs_set_all(out.get()), 0);
    EXPECT_EQ(hux_log_pvs_get(&registered_a), out.get());
    EXPECT_EQ(hux_log_pvs_get(&registered_b), out.get());
    std::string seen;
    // Replaces function, cookie and destination text together in each log.
    EXPECT_EQ(hux_logf_set_all("{capture}", capture_logf, &seen), 0);
    EXPECT_STREQ(registered_a.destination, "{capture}");
    EXPECT_EQ(registered_b.logf_cookie, &seen);
    // out and seen end with this test while the logs stay registered, so their output has to
    // return to a stream that lives on.
    EXPECT_EQ(hux_log_pvs_set_all(hux_pvs_stderr), 0);
    EXPECT_EQ(hux_log_option_name_set_all("file_line", 0), 0);
    EXPECT_EQ(hux_log_option_set_all(HUX_LOG_OPTION_FUNC, 0), 0);
}

} // namespace
