// Hardware helpers that work on plain files: optical-module presence,
// EEPROM and reset attributes, thermal attributes and the platform version
// display.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support.hpp"
#include "vexa/platform_info.h"
#include "vexa/sfp_file.h"
#include "vexa/thermal_attribute.h"
#include "vexa/status.h"

using vexalib_test::BufferStream;
using vexalib_test::LogCapture;

namespace
{

// Each test writes a small file with put and passes its path to one helper, then checks three
// things: the return code, the output left in the caller's buffer, record or file, and what was
// logged. The tests keep two failures apart. A path that does not exist is reported without a log
// line, while a file that exists but has unusable content gives ST_INTERNAL.
class HwFileTest : public vexalib_test::FileFixture
{
};

struct PresenceCase {
    const char *content;
    const char *present;
    const char *absent;
    int result;
};

class SfpPresenceTest : public HwFileTest, public ::testing::WithParamInterface<PresenceCase>
{
};

// The trailing newline is part of the comparison. A file holding "1\n" matches "1\n" and gives 1,
// but against "1" and "0" it matches neither text and gives ST_INTERNAL, just as "2\n" does. A
// text that matches neither is not logged, unlike an empty file.
TEST_P(SfpPresenceTest, WholeTextComparedExactly)
{
    const PresenceCase &c = GetParam();
    std::string path = put("present", c.content);
    EXPECT_EQ(vexalib_sfp_is_present_file(path.c_str(), c.present, c.absent), c.result);
    EXPECT_TRUE(log.lines().empty());
}

INSTANTIATE_TEST_SUITE_P(Texts, SfpPresenceTest,
                         ::testing::Values(PresenceCase{"1\n", "1\n", "0\n", 1},
                                           PresenceCase{"0\n", "1\n", "0\n", 0},
                                           PresenceCase{"1\n", "1", "0", ST_INTERNAL},
                                           PresenceCase{"2\n", "1\n", "0\n", ST_INTERNAL}));

TEST_F(HwFileTest, SfpPresenceMissingAndEmpty)
{
    EXPECT_EQ(vexalib_sfp_is_present_file((dir + "/none").c_str(), "1\n", "0\n"), ST_MISSING);
    EXPECT_TRUE(log.lines().empty());
    std::string empty = put("empty", "");
    EXPECT_EQ(vexalib_sfp_is_present_file(empty.c_str(), "1\n", "0\n"), ST_INTERNAL);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].flag, HUX_LOG_FLAG_INTERNAL);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] Failed to read SFP presence file '" + empty + "'\n");
}

TEST_F(HwFileTest, SfpEepromNeedsExactly256Bytes)
{
    // Each byte equals its own offset, so a shifted or shortened read shows up in the comparison.
    std::string image(256, '\0');
    for (int i = 0; i < 256; i++)
        image[static_cast<size_t>(i)] = static_cast<char>(i);
    std::string full = put("eeprom", image);
    uint8_t buf[256] = {};
    EXPECT_EQ(vexalib_sfp_eeprom_read_file(full.c_str(), buf), ST_OK);
    // The length is passed explicitly because byte 0 of the image is zero, and a C string built
    // from the buffer would end there.
    EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 256), image);

    std::string half = put("half", image.substr(0, 128));
    EXPECT_EQ(vexalib_sfp_eeprom_read_file(half.c_str(), buf), ST_INTERNAL);
    // One line in total also shows that the full read before it logged nothing.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].flag, HUX_LOG_FLAG_INTERNAL);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] Failed to read EEPROM file '" + half + "'\n");

    EXPECT_EQ(vexalib_sfp_eeprom_read_file((dir + "/none").c_str(), buf), ST_MISSING);
}

TEST_F(HwFileTest, SfpResetAssertsWaitsAndReleases)
{
    std::string path = put("reset", "");
    auto start = std::chrono::steady_clock::now();
    // The file ends as "0" and not "10", so the release text replaces the assert text from the
    // start of the file.
    EXPECT_EQ(vexalib_sfp_reset_file(path.c_str(), "1", 1500, "0"), ST_OK);
    auto waited = std::chrono::steady_clock::now() - start;
    // Only a lower bound is checked, so a slow machine cannot fail the test, and the steady clock
    // is not affected by changes to the system time.
    EXPECT_GE(waited, std::chrono::milliseconds(1500)) << "the release follows the delay";
    EXPECT_EQ(contents(path), "0");

    EXPECT_EQ(vexalib_sfp_reset_file(path.c_str(), "1", 1500, nullptr), ST_OK);
    EXPECT_EQ(contents(path), "1") << "no release text: asserted only, no wait";
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(vexalib_sfp_reset_file((dir + "/none").c_str(), "1", 0, "0"), ST_MISSING);
    // /dev/full can be opened but refuses every write with ENOSPC, which reaches the write failure
    // and not the missing-file case.
    EXPECT_EQ(vexalib_sfp_reset_file("/dev/full", "1", 0, "0"), ST_INTERNAL);
    // The whole log is compared, so the missing path above added no line and the failed write
    // added exactly one.
    EXPECT_EQ(log.text(), "[vexalib] Failed to write to SFP reset file '/dev/full'\n");
}

TEST_F(HwFileTest, ThermalAttributeFillsTheRecord)
{
    thermal_info_record rec{};
    rec.status = 0x2; // failed bit, left alone
    rec.temperature = -1;
    std::string path = put("temp1_input", "45500\n");
    EXPECT_EQ(vexalib_thermal_read_file(path.c_str(), &rec), ST_OK);
    EXPECT_EQ(rec.temperature, 45500);
    // The present bit is ORed in: 0x2 | 0x1 = 0x3.
    EXPECT_EQ(rec.status, 0x3u);

    // This value is a sentinel. For a missing file the call returns ST_OK, clears the whole status
    // (0x3 becomes 0, failed bit included) and leaves the temperature untouched, so callers must
    // test the status before using the reading.
    rec.temperature = 1234;
    EXPECT_EQ(vexalib_thermal_read_file((dir + "/gone").c_str(), &rec), ST_OK);
    EXPECT_EQ(rec.status, 0u) << "a missing attribute is an absent sensor";
    EXPECT_EQ(rec.temperature, 1234);

    std::string empty = put("empty", "");
    EXPECT_EQ(vexalib_thermal_read_file(empty.c_str(), &rec), ST_INTERNAL);
}

TEST_F(HwFileTest, ThermalPathIsTakenLiterally)
{
    // Conversions in the path are part of the file name: nothing is read
    // (or, for %n, written) through arguments that are not there.
    std::string path = put("temp%s%n%x_input", "30000\n");
    // The record starts zeroed, so the status can be compared with STATUS_PRESENT alone.
    thermal_info_record rec{};
    EXPECT_EQ(vexalib_thermal_read_file(path.c_str(), &rec), ST_OK);
    // ST_OK alone would prove nothing here, since a missing attribute also returns it. The
    // temperature and the present bit show that the file with this literal name was really read.
    EXPECT_EQ(rec.temperature, 30000);
    EXPECT_EQ(rec.status, STATUS_PRESENT);
}

// A null text drops its whole line, label included.
TEST(PlatformInfoShow, TextShowsTheTextsThatAreSet)
{
    char cpld[] = "2.1.3";
    char other[] = "bios 1.0";
    platform_info_record both{cpld, other};
    BufferStream out;
    vexa_platform_info_show(&both, out.get());
    EXPECT_EQ(out.text(), "        CPLD Versions: 2.1.3\n        Other Versions: bios 1.0\n");

    platform_info_record cpld_only{cpld, nullptr};
    BufferStream only;
    vexa_platform_info_show(&cpld_only, only.get());
    EXPECT_EQ(only.text(), "        CPLD Versions: 2.1.3\n");
}

// Unlike the text form, both keys are printed even when their text is null, and the value is then
// a JSON null without quotes.
TEST(PlatformInfoShow, Json)
{
    char cpld[] = "2.1.3";
    platform_info_record info{cpld, nullptr};
    BufferStream out;
    vexa_platform_info_show_json(&info, out.get());
    EXPECT_EQ(out.text(), "{\n"
                          "    \"CPLD Versions\" : \"2.1.3\",\n"
                          "    \"Other Versions\" : null\n"
                          "}\n");

    platform_info_record none{nullptr, nullptr};
    BufferStream empty;
    vexa_platform_info_show_json(&none, empty.get());
    EXPECT_EQ(empty.text(), "{\n"
                            "    \"CPLD Versions\" : null,\n"
                            "    \"Other Versions\" : null\n"
                            "}\n");
}

} // namespace
