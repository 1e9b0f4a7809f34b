// What is not a known module gets no numbers: memories of the wrong size,
// blank EEPROMs, unknown identifiers and failed check codes are said plainly,
// and the raw bytes stay with the record.
#include "modules.hpp"
#include "test_text.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace optics_test;
using namespace vexa::optics;

Image sealed(Image (*build)(), Image &(*seal)(Image &))
{
    Image m = build();
    return seal(m);
}

struct MalformedCase {
    const char *name;
    Image (*build)();
    Verdict verdict;
    const char *statement;
};

const MalformedCase malformed[] = {
    {"Empty", [] { return Image(0); }, Verdict::bad_size,
     "The module memory given is 0 bytes, not the 256 bytes of device 0x50: not decoded."},
    {"Short", [] { return Image(128, 0x03); }, Verdict::bad_size,
     "The module memory given is 128 bytes, not the 256 bytes of device 0x50: not decoded."},
    {"Huge", [] { return Image(1 << 20, 0x11); }, Verdict::bad_size,
     "The module memory given is 1048576 bytes, not the 256 bytes of device 0x50: not decoded."},
    {"BlankOnes", [] { return Image(256, 0xFF); }, Verdict::blank,
     "The EEPROM is blank (all 256 bytes 0xff): no module data."},
    {"BlankZeros", [] { return Image(256, 0x00); }, Verdict::blank,
     "The EEPROM is blank (all 256 bytes 0x00): no module data."},
    // An SFF-8472 layout under identifier 0x0B, which SFF-8024 marks as not
    // using SFF-8472.
    {"DwdmSfp",
     [] {
         Image m = sfp_sr();
         m.set(0, {0x0B});
         return seal_a0(m);
     },
     Verdict::unknown_identifier,
     "Identifier 0x0b (DWDM-SFP/SFP+ (not using SFF-8472)) is no SFF-8472, SFF-8636 or CMIS "
     "module: not decoded."},
    {"Xfp", [] { return Image(256, 0x06); }, Verdict::unknown_identifier,
     "Identifier 0x06 (XFP) is no SFF-8472, SFF-8636 or CMIS module: not decoded."},
    {"ReservedIdentifier",
     [] {
         Image m = qsfp_sr4();
         m.set(0, {0x26});
         return m;
     },
     Verdict::unknown_identifier,
     "Identifier 0x26 (Reserved) is no SFF-8472, SFF-8636 or CMIS module: not decoded."},
    {"VendorIdentifier",
     [] {
         Image m = cmis_qsfp_dd();
         m.set(0, {0x80});
         return m;
     },
     Verdict::unknown_identifier,
     "Identifier 0x80 (Vendor specific) is no SFF-8472, SFF-8636 or CMIS module: not decoded."},
    // Check codes: SFF-8472 CC_BASE (byte 63 over 0-62), SFF-8636 CC_BASE
    // (191 over 128-190), CMIS page 00h (222 over 128-221), each image with
    // one byte of the vendor name changed after sealing.
    {"SfpBaseCheck", [] { return sealed(sfp_sr, seal_a0).flip(20); }, Verdict::check_failed,
     nullptr},
    {"QsfpBaseCheck", [] { return sealed(qsfp_sr4, seal_qsfp).flip(148); }, Verdict::check_failed,
     nullptr},
    {"CmisBaseCheck", [] { return sealed(cmis_qsfp_dd, seal_cmis).flip(129); },
     Verdict::check_failed, nullptr},
};

class Malformed : public testing::TestWithParam<MalformedCase>
{
};

TEST_P(Malformed, PlainStatementNoNumbersRawKept)
{
    const MalformedCase &c = GetParam();
    const Image image = c.build();
    const Module m = decode(image, Pages{sfp_a2().bytes, qsfp_page03().bytes, cmis_page01().bytes});
    EXPECT_EQ(m.verdict, c.verdict);
    if (c.statement) {
        EXPECT_PRED2(holds, identity_text(m), "  " + std::string(c.statement) + "\n");
    }
    EXPECT_EQ(m.raw.lower, image.bytes);
    EXPECT_FALSE(m.diagnostics.available);
    EXPECT_FALSE(m.thresholds.available);
    EXPECT_FALSE(m.flags.available);
    EXPECT_TRUE(metrics(m).empty());
    const std::string text = identity_text(m) + diagnostics_text(m);
    for (const char *unit : {"°C", " V\n", " mA", " mW", "dBm", "Vendor:"})
        EXPECT_EQ(text.find(unit), std::string::npos) << unit << "\n" << text;
    const nlohmann::json doc = nlohmann::json::parse(json_of(m));
    EXPECT_EQ(doc["verdict"], verdict_name(c.verdict));
    EXPECT_TRUE(doc["identity"].is_null());
    EXPECT_TRUE(doc["diagnostics"]["temperature_c"].is_null());
    EXPECT_TRUE(doc["diagnostics"]["lanes"].empty());
    if (c.statement) {
        EXPECT_EQ(doc["statement"], c.statement);
    }
}

INSTANTIATE_TEST_SUITE_P(Memories, Malformed, testing::ValuesIn(malformed),
                         case_name<MalformedCase>);

TEST(Malformed, FailedBaseCheckCodeIsSaidWithItsNumbers)
{
    Image a0 = sfp_sr();
    seal_a0(a0);
    const uint8_t stored = a0.bytes[63];
    a0.flip(63);
    const Module m = decode(a0);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "the base ID fields (A0h bytes 0-62) fail their check code (CC_BASE at byte 63: "
                  "0x%02x stored, 0x%02x computed): the module data cannot be trusted and is not "
                  "decoded",
                  stored ^ 1, stored);
    EXPECT_EQ(m.statement, expected);
    EXPECT_PRED2(holds, identity_text(m), line("Identifier", "0x03 (SFP/SFP+/SFP28)"));
    EXPECT_EQ(summary_text(m), "SFP/SFP+/SFP28  check code failed: not decoded");
}

// CC_EXT (A0h byte 95 over 64-94) failing withholds what it covers: serial,
// date code, options, and the diagnostics that byte 92 declares. The base
// fields, which CC_BASE vouches for, stay.
TEST(Malformed, FailedExtendedCheckCodeWithholdsItsFields)
{
    Image a0 = sfp_sr();
    seal_a0(a0).flip(70);
    Image a2 = sfp_a2();
    const Module m = decode(a0, Pages{seal_a2(a2).bytes, {}, {}});
    ASSERT_EQ(m.verdict, Verdict::decoded);
    EXPECT_FALSE(m.diagnostics.available);
    const std::string text = identity_text(m);
    EXPECT_PRED2(holds, text, line("Part number", "SFP-10G-SR"));
    EXPECT_EQ(text.find("Serial"), std::string::npos) << text;
    EXPECT_PRED2(holds, text, "CC_EXT failed");
    EXPECT_EQ(diagnostics_text(m).find("°C"), std::string::npos);
    const nlohmann::json doc = nlohmann::json::parse(json_of(m));
    EXPECT_TRUE(doc["identity"]["serial"].is_null());
    EXPECT_EQ(doc["identity"]["part_number"], "SFP-10G-SR");
}

// The diagnostics page fails CC_DMI (A2h byte 95 over 0-94), or is blank as
// a module without one answers (0xFF, where CC_DMI fails too, or 0x00,
// where it holds): nothing from it. The 6.5535 V and 131.070 mA of
// a page of 0xFF, and the 0.0000 V of one of zeros, must not appear.
TEST(Malformed, UnusableDiagnosticsPageGivesNoReadings)
{
    Image a0 = sfp_sr();
    seal_a0(a0);
    Image flipped = sfp_a2();
    seal_a2(flipped).flip(0);
    const struct {
        Image a2;
        const char *why, *check;
    } cases[] = {
        {flipped,
         "the diagnostics page fails its check code (CC_DMI, A2h byte 95): its readings, "
         "thresholds and flags are not shown",
         "CC_DMI failed"},
        {Image(256, 0xFF), "the diagnostics page (A2h) is blank (all 256 bytes 0xff): no readings",
         "CC_DMI failed"},
        {Image(256, 0x00), "the diagnostics page (A2h) is blank (all 256 bytes 0x00): no readings",
         "CC_DMI ok"},
    };
    for (const auto &c : cases) {
        const Module m = decode(a0, Pages{c.a2.bytes, {}, {}});
        EXPECT_FALSE(m.diagnostics.available);
        EXPECT_FALSE(m.thresholds.available);
        EXPECT_FALSE(m.status.available);
        EXPECT_TRUE(metrics(m).empty());
        const std::string text = diagnostics_text(m);
        EXPECT_PRED2(holds, text, line("Diagnostics", std::string("not available: ") + c.why));
        for (const char *number : {"6.5535", "131.070", "0.0000 V", "°C"})
            EXPECT_EQ(text.find(number), std::string::npos) << number << "\n" << text;
        EXPECT_PRED2(holds, identity_text(m), c.check);
    }
}

// Pages of the wrong size are not used, and said so.
TEST(Malformed, PagesOfTheWrongSize)
{
    Image a0 = sfp_sr();
    const Module sfp = decode(seal_a0(a0), Pages{std::vector<uint8_t>(100), {}, {}});
    EXPECT_FALSE(sfp.diagnostics.available);
    EXPECT_PRED2(holds, identity_text(sfp),
                 line("Note", "The diagnostics page (A2h) given is 100 bytes, not 256: not used."));
    Image q = qsfp_sr4();
    const Module qsfp = decode(seal_qsfp(q), Pages{{}, std::vector<uint8_t>(256), {}});
    EXPECT_FALSE(qsfp.thresholds.available);
    EXPECT_PRED2(holds, identity_text(qsfp),
                 line("Note", "Page 03h given is 256 bytes, not 128: not used."));
}

// External RX power constants that are no numbers (NaN in single precision)
// give no RX power; the other readings stay.
TEST(Malformed, RxCalibrationThatIsNoNumber)
{
    Image a2 = sfp_a2();
    a2.set(72, {0x7F, 0xC0, 0x00, 0x00}); // Rx_PWR(0) = NaN
    a2.word(76, 0x0100).word(80, 0x0100).word(84, 0x0100).word(88, 0x0100);
    Image a0 = sfp_lr();
    const Module m = decode(seal_a0(a0), Pages{seal_a2(a2).bytes, {}, {}});
    ASSERT_TRUE(m.diagnostics.available);
    ASSERT_EQ(m.diagnostics.lanes.size(), 1u);
    EXPECT_FALSE(m.diagnostics.lanes[0].rx_power);
    EXPECT_TRUE(m.diagnostics.lanes[0].tx_power);
    const std::string text = diagnostics_text(m);
    EXPECT_PRED2(holds, text, line("Temperature", "+25.00°C"));
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    EXPECT_EQ(json_of(m).find("nan"), std::string::npos);
}

} // namespace
