// QSFP modules (SFF-8636): identity from page 00h, the four lanes' monitors,
// flags and status bits of lower memory, thresholds of page 03h only on
// paged memory and only when given.
#include "modules.hpp"
#include "test_text.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace optics_test;
using namespace vexa::optics;

Pages with_page03()
{
    return Pages{{}, qsfp_page03().bytes, {}};
}

TEST(Sff8636, ShortReachIdentityAsText)
{
    Image m = qsfp_sr4();
    const Module d = decode(seal_qsfp(m), with_page03());
    ASSERT_EQ(d.verdict, Verdict::decoded);
    EXPECT_EQ(identity_text(d),
              line("Identifier", "0x11 (QSFP28)") +
                  line("Standard", "SFF-8636 (SFF-8636 Rev 2.8, 2.9 and 2.10)") +
                  line("Extended identifier", "0xcc (power class 4, CDR in TX, CDR in RX)") +
                  line("Connector", "0x0c (MPO 1x12)") + line("Compliance", "none") +
                  line("Extended compliance", "0x02 (100GBASE-SR4 or 25GBASE-SR)") +
                  // 0x05 is 64B/66B in SFF-8024's SFF-8636 column (SONET
                  // scrambled in the SFF-8472 one); byte 140 0xFF hands the rate to
                  // byte 222: 103 x 250 MBd.
                  line("Encoding", "0x05 (64B/66B)") + line("Bit rate", "25750 MBd nominal") +
                  line("Rate identifier", "0x00 (extended rate select compliance)") +
                  line("Transmitter", "0x00 (850 nm VCSEL)") +
                  // OM3 in 2 m (35), OM4 in 2 m (50); 17000/20 nm, 2000/200 nm.
                  line("Lengths", "OM3 50 um 70 m, OM4 50 um 100 m") +
                  line("Wavelength", "850.00 nm ± 10.000 nm") +
                  line("Vendor", "ACME OPTICS (OUI 00:17:6a)") +
                  line("Part number", "QSFP-100G-SR4") + line("Revision", "01") +
                  line("Serial", "Q4SR0001") + line("Date code", "22110342 (2022-11-03)") +
                  line("Power class", "4 (3.5 W max)") + line("CDR", "TX yes, RX yes") +
                  line("Memory", "paged") + line("Max case temperature", "70°C") +
                  line("Diagnostic type",
                       "0x3c (temperature monitoring, supply voltage monitoring, "
                       "average RX power, TX power monitoring)") +
                  line("Options", "TX_DISABLE, TX_FAULT, TX loss of signal") +
                  line("Enhanced options", "initialization complete flag") +
                  line("Check codes",
                       "lower memory not covered, CC_BASE ok, CC_EXT ok, page 03h not covered"));
}

// Lower memory bytes 22-57: temperature, Vcc, then RX power, TX bias and TX
// power of lanes 1-4; page 03h thresholds at 128, 144, 176, 184, 192.
TEST(Sff8636, LaneMonitorsAndThresholds)
{
    Image m = qsfp_sr4();
    const Module d = decode(seal_qsfp(m), with_page03());
    const std::string text = diagnostics_text(d);
    for (const std::string &expected : {
             line("Temperature", "+35.50°C"),
             line("Vcc", "3.2999 V"),
             line("Lane 1", "TX bias 7.000 mA, TX power 0.6000 mW (-2.22 dBm), RX power 0.5000 mW "
                            "(-3.01 dBm)"),
             line("Lane 2", "TX bias 7.250 mA, TX power 0.6100 mW (-2.15 dBm), RX power 0.0000 mW "
                            "(no light)"),
             line("Lane 3", "TX bias 6.500 mA, TX power 0.6200 mW (-2.08 dBm), RX power 0.7943 mW "
                            "(-1.00 dBm)"),
             line("Lane 4", "TX bias 8.000 mA, TX power 0.6300 mW (-2.01 dBm), RX power 1.0000 mW "
                            "(0.00 dBm)"),
             line("Temperature", "-5.00°C / +0.00°C / +70.00°C / +75.00°C", 4),
             line("Vcc", "3.0000 V / 3.1000 V / 3.5000 V / 3.6000 V", 4),
             line("TX bias", "2.000 mA / 4.000 mA / 12.000 mA / 15.000 mA", 4),
             line("TX power",
                  "0.2000 mW (-6.99 dBm) / 0.3000 mW (-5.23 dBm) / 1.6000 mW (2.04 dBm) "
                  "/ 2.0000 mW (3.01 dBm)",
                  4),
             line("RX power",
                  "0.0500 mW (-13.01 dBm) / 0.1000 mW (-10.00 dBm) / 2.5000 mW (3.98 "
                  "dBm) / 3.0000 mW (4.77 dBm)",
                  4),
         })
        EXPECT_PRED2(holds, text, expected);
    const nlohmann::json doc = nlohmann::json::parse(json_of(d));
    ASSERT_EQ(doc["diagnostics"]["lanes"].size(), 4u);
    EXPECT_EQ(doc["diagnostics"]["lanes"][1]["rx_power"]["no_light"], true);
    EXPECT_PRED2(holds, json_of(d), "\"tx_bias_ma\": 7.25,");
}

// Flags: temperature in the high half of byte 6, RX power two lanes a byte
// from byte 9 (lane 2 in the low half: bit 2 low alarm, bit 0 low warning).
// Status: RX LOS in byte 3 bits 0-3, TX fault byte 4, soft TX disable byte 86.
TEST(Sff8636, FlagsAndStatusBits)
{
    Image m = qsfp_sr4();
    m.set(3, {0x02}).set(6, {0x20}).set(9, {0x05}).set(86, {0x08});
    const Module d = decode(seal_qsfp(m), with_page03());
    const std::string text = diagnostics_text(d);
    EXPECT_PRED2(holds, text,
                 line("Flags", "Temperature high warning, RX power lane 2 low alarm, RX power lane "
                               "2 low warning"));
    EXPECT_PRED2(holds, text,
                 line("Status", "data ready, soft TX disable on lane 4, TX fault on no lane, TX "
                                "LOS on no lane, RX LOS on lane 2"));
    EXPECT_PRED2(holds, text,
                 line("Out of range", "Temperature above its high warning, RX power lane 2 below "
                                      "its low alarm (the module's flags)"));
}

struct QsfpKindCase {
    const char *name;
    Image (*build)();
    bool flat;
    const char *lengths, *wavelength, *diagnostics, *thresholds;
};

const QsfpKindCase qsfp_kinds[] = {
    {"SR4", qsfp_sr4, false, "OM3 50 um 70 m, OM4 50 um 100 m", "850.00 nm ± 10.000 nm", nullptr,
     "low alarm / low warning / high warning / high alarm"},
    // 1310 nm: 26200/20; 1.3 nm: 260/200.
    {"LR4", qsfp_lr4, true, "SMF 10 km", "1310.00 nm ± 1.300 nm", nullptr,
     "not available: flat memory: the module has no page 03h"},
    {"DAC", qsfp_dac, true, "copper cable 3 m",
     "copper cable: no wavelength (attenuation 5 dB at 2.5 GHz, attenuation 8 dB at 5.0 GHz)",
     "not available: the module has no monitors (byte 220, copper cable)",
     "not available: flat memory: the module has no page 03h"},
};

class Sff8636Kind : public testing::TestWithParam<QsfpKindCase>
{
};

// A threshold page handed over for a flat module is not used: the module
// has none, and what came back was page 00h again.
TEST_P(Sff8636Kind, IdentityPagingAndThresholds)
{
    const QsfpKindCase &k = GetParam();
    Image m = k.build();
    seal_qsfp(m);
    const Paging p = pages_to_read(m.bytes);
    EXPECT_EQ(p.flat_memory, k.flat);
    EXPECT_EQ(p.pages, k.flat ? std::vector<int>{} : std::vector<int>{3});
    const Module d = decode(m, with_page03());
    ASSERT_EQ(d.verdict, Verdict::decoded);
    EXPECT_EQ(d.identity.flat_memory, k.flat);
    const std::string identity = identity_text(d), diagnostics = diagnostics_text(d);
    EXPECT_PRED2(holds, identity, line("Lengths", k.lengths));
    EXPECT_PRED2(holds, identity, line("Wavelength", k.wavelength));
    if (k.diagnostics) {
        EXPECT_PRED2(holds, diagnostics, line("Diagnostics", k.diagnostics));
    } else {
        EXPECT_PRED2(holds, diagnostics, line("Calibration", "internal"));
    }
    EXPECT_PRED2(holds, diagnostics, line("Thresholds", k.thresholds));
    EXPECT_EQ(d.thresholds.available, !k.flat);
    if (k.flat) {
        EXPECT_PRED2(
            holds, identity,
            line("Note", "A threshold page was given for a flat-memory module: not used."));
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Sff8636Kind, testing::ValuesIn(qsfp_kinds),
                         case_name<QsfpKindCase>);

// Page 03h not read (it could not be read safely): not available, and the
// readings and flags of lower memory are still there.
TEST(Sff8636, ThresholdPageNotRead)
{
    Image m = qsfp_sr4();
    const Module d = decode(seal_qsfp(m));
    EXPECT_FALSE(d.thresholds.available);
    EXPECT_PRED2(holds, diagnostics_text(d),
                 line("Thresholds", "not available: page 03h was not read"));
    EXPECT_TRUE(d.diagnostics.available);
    EXPECT_TRUE(d.flags.available);
    EXPECT_PRED2(holds, identity_text(d), "page 03h not read");
}

// Byte 2 bit 0 (Data_Not_Ready): the monitors are not valid yet.
TEST(Sff8636, DataNotReadyGivesNoReadings)
{
    Image m = qsfp_sr4();
    m.set(2, {0x01});
    const Module d = decode(seal_qsfp(m), with_page03());
    EXPECT_FALSE(d.diagnostics.available);
    EXPECT_TRUE(metrics(d).empty());
    EXPECT_PRED2(holds, diagnostics_text(d),
                 line("Diagnostics", "not available: the module says its data is not ready (byte "
                                     "2 bit 0): no readings"));
    EXPECT_EQ(d.status.data_ready, false);
}

// Power classes of byte 129: 1-4 in bits 7-6, 5-7 in bits 1-0, 8 in bit 5
// with the maximum in byte 107 (0.1 W).
TEST(Sff8636, PowerClasses)
{
    struct Row {
        uint8_t byte129, byte107;
        const char *expected;
    };
    const Row rows[] = {{0x00, 0, "1 (1.5 W max)"}, {0x40, 0, "2 (2.0 W max)"},
                        {0x80, 0, "3 (2.5 W max)"}, {0xC0, 0, "4 (3.5 W max)"},
                        {0xC1, 0, "5 (4.0 W max)"}, {0xC2, 0, "6 (4.5 W max)"},
                        {0xC3, 0, "7 (5.0 W max)"}, {0xE0, 72, "8 (7.2 W max)"}};
    for (const Row &r : rows) {
        Image m = qsfp_sr4();
        m.set(129, {r.byte129}).set(107, {r.byte107});
        EXPECT_PRED2(holds, identity_text(decode(seal_qsfp(m))), line("Power class", r.expected));
    }
}

} // namespace
