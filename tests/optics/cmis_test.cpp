// CMIS modules: identity from lower memory and page 00h, module monitors and
// flags of lower memory, wavelength and monitor list of page 01h and the
// thresholds of page 02h, each page only on paged memory and when given.
#include "modules.hpp"
#include "test_text.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace optics_test;
using namespace vexa::optics;

Pages both_pages()
{
    return Pages{{}, cmis_page02().bytes, cmis_page01().bytes};
}

TEST(Cmis, QsfpDdIdentityAsText)
{
    Image m = cmis_qsfp_dd();
    const Module d = decode(seal_cmis(m), both_pages());
    ASSERT_EQ(d.verdict, Verdict::decoded);
    EXPECT_EQ(identity_text(d),
              line("Identifier", "0x18 (QSFP-DD)") + line("Standard", "CMIS (revision 5.0)") +
                  line("Connector", "0x0c (MPO 1x12)") +
                  line("Media type", "0x02 (Optical, single mode fibre (SMF))") +
                  line("Applications", "1: host 0x11, media 0x1c, 8 host lanes, 8 media lanes") +
                  line("Media technology", "0x06 (1310 nm EML)") +
                  // Page 01h: 0x42 is base 2 in 1 km; 26220 x 0.05 nm, 1300 x
                  // 0.005 nm.
                  line("Lengths", "SMF 2 km") + line("Wavelength", "1311.00 nm ± 6.500 nm") +
                  line("Vendor", "ACME OPTICS (OUI 00:17:6a)") +
                  line("Part number", "QDD-400G-DR4") + line("Revision", "A0") +
                  line("Serial", "DD0001") + line("Date code", "230301AB (2023-03-01)") +
                  // Byte 200 bits 7-5 are 111b: class 8; byte 201: 56 x 0.25 W.
                  line("Power class", "8 (14.00 W max)") + line("Memory", "paged") +
                  line("Check codes", "lower memory not covered, page 00h checksum ok, page 01h "
                                      "checksum ok, page 02h checksum ok"));
}

TEST(Cmis, ModuleMonitorsFlagsAndThresholds)
{
    Image m = cmis_qsfp_dd();
    const Module d = decode(seal_cmis(m), both_pages());
    const std::string text = diagnostics_text(d);
    for (const std::string &expected : {
             line("Temperature", "+45.00°C"),
             line("Vcc", "3.3000 V"),
             line("Note", "Lane monitors are on page 11h: not read."),
             line("Temperature", "-10.00°C / -5.00°C / +75.00°C / +80.00°C", 4),
             line("Vcc", "3.0000 V / 3.1000 V / 3.5000 V / 3.6000 V", 4),
             // Page 01h byte 160 bits 4-3 = 01b: bias in 2 x 2 uA, so 1000
             // counts are 4 mA.
             line("TX bias", "4.000 mA / 6.000 mA / 18.000 mA / 20.000 mA", 4),
             line("TX power",
                  "0.5000 mW (-3.01 dBm) / 0.6000 mW (-2.22 dBm) / 3.5000 mW (5.44 "
                  "dBm) / 4.0000 mW (6.02 dBm)",
                  4),
             line("RX power",
                  "0.1000 mW (-10.00 dBm) / 0.2000 mW (-6.99 dBm) / 3.5000 mW (5.44 "
                  "dBm) / 4.0000 mW (6.02 dBm)",
                  4),
             // Byte 9 bit 0: temperature high alarm; byte 3 bits 3-1 = 011b.
             line("Flags", "Temperature high alarm"),
             line("Status", "module state ModuleReady"),
             line("Out of range", "Temperature above its high alarm (the module's flags)"),
         })
        EXPECT_PRED2(holds, text, expected);
    EXPECT_EQ(pages_to_read(m.bytes).pages, (std::vector<int>{1, 2}));
}

struct CmisKindCase {
    const char *name;
    Image (*build)();
    bool with_pages;
    const char *memory, *lengths, *wavelength, *diagnostics, *thresholds;
};

const CmisKindCase cmis_kinds[] = {
    {"QsfpDd", cmis_qsfp_dd, true, "paged", "SMF 2 km", "1311.00 nm ± 6.500 nm", nullptr,
     "low alarm / low warning / high warning / high alarm"},
    // Pages that could not be read under the lock are not guessed.
    {"QsfpDdPagesNotRead", cmis_qsfp_dd, false, "paged", "none",
     "not available: page 01h was not read", nullptr, "not available: page 02h was not read"},
    // Byte 202: 0x42 is base 2 in 1 m; attenuation at 5 and 7 GHz in dB.
    {"OsfpCopperFlat", cmis_osfp_dac, true, "flat (upper page 00h only)", "cable assembly 2.0 m",
     "copper cable: no wavelength (attenuation 6 dB at 5 GHz, attenuation 9 dB at 7 GHz)",
     "not available: the module has no module monitors",
     "not available: flat memory: the module has no page 02h"},
};

class CmisKind : public testing::TestWithParam<CmisKindCase>
{
};

TEST_P(CmisKind, PagingAndWhatIsAvailable)
{
    const CmisKindCase &k = GetParam();
    Image m = k.build();
    seal_cmis(m);
    const Module d = decode(m, k.with_pages ? both_pages() : Pages{});
    ASSERT_EQ(d.verdict, Verdict::decoded);
    const std::string identity = identity_text(d), diagnostics = diagnostics_text(d);
    EXPECT_PRED2(holds, identity, line("Memory", k.memory));
    EXPECT_PRED2(holds, identity, line("Lengths", k.lengths));
    EXPECT_PRED2(holds, identity, line("Wavelength", k.wavelength));
    if (k.diagnostics) {
        EXPECT_PRED2(holds, diagnostics, line("Diagnostics", k.diagnostics));
    } else {
        EXPECT_PRED2(holds, diagnostics, line("Temperature", "+45.00°C"));
    }
    EXPECT_PRED2(holds, diagnostics, line("Thresholds", k.thresholds));
    const bool flat = std::string(k.memory) != "paged";
    EXPECT_EQ(pages_to_read(m.bytes).flat_memory, flat);
    EXPECT_EQ(pages_to_read(m.bytes).pages.empty(), flat);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CmisKind, testing::ValuesIn(cmis_kinds), case_name<CmisKindCase>);

// QSFP+ with CMIS (0x1E) decodes like the others.
TEST(Cmis, QsfpPlusWithCmis)
{
    Image m = cmis_qsfp_dd();
    m.set(0, {0x1E}).set(128, {0x1E});
    const Module d = decode(seal_cmis(m), both_pages());
    ASSERT_EQ(d.verdict, Verdict::decoded);
    EXPECT_EQ(summary_text(d), "QSFP+ with CMIS  ACME OPTICS  QDD-400G-DR4  S/N DD0001  (CMIS)");
}

// A page whose checksum fails is not used: page 02h (byte 255 over
// 128-254) gives no thresholds, page 01h (byte 255 over 130-254) no
// wavelength.
TEST(Cmis, PageChecksumsFailing)
{
    Image m = cmis_qsfp_dd();
    seal_cmis(m);
    Image p1 = cmis_page01(), p2 = cmis_page02();
    p1.flip(138 - 128);
    p2.flip(0);
    const Module d = decode(m, Pages{{}, p2.bytes, p1.bytes});
    EXPECT_FALSE(d.thresholds.available);
    EXPECT_FALSE(d.identity.wavelength.available);
    EXPECT_PRED2(holds, diagnostics_text(d),
                 line("Thresholds", "not available: page 02h fails its checksum: thresholds not "
                                    "shown"));
    EXPECT_PRED2(holds, identity_text(d),
                 line("Wavelength", "not available: page 01h fails its checksum"));
    EXPECT_PRED2(holds, identity_text(d), "page 01h checksum failed");
}

} // namespace
