// SFP modules: identity of several sfp_kinds, diagnostics internally and
// externally calibrated, thresholds, flags, status bits and what is out of
// range, with the numbers worked out from SFF-8472's units and formulas.
#include "modules.hpp"
#include "test_text.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace optics_test;
using namespace vexa::optics;

Pages with_a2(Image a2)
{
    return Pages{seal_a2(a2).bytes, {}, {}};
}

TEST(Sff8472, ShortRangeIdentityAsText)
{
    Image a0 = sfp_sr();
    const Module m = decode(seal_a0(a0), with_a2(sfp_a2()));
    ASSERT_EQ(m.verdict, Verdict::decoded);
    EXPECT_EQ(
        identity_text(m),
        line("Identifier", "0x03 (SFP/SFP+/SFP28)") + line("Standard", "SFF-8472 (Rev 12.3)") +
            line("Extended identifier", "0x04 (function defined by two-wire interface ID only)") +
            line("Connector", "0x07 (LC)") + line("Compliance", "10GBASE-SR") +
            line("Extended compliance", "0x00 (Unspecified)") + line("Encoding", "0x06 (64B/66B)") +
            line("Bit rate", "10300 MBd nominal") + line("Rate identifier", "0x00 (Unspecified)") +
            line("Lengths", "OM2 50 um 80 m, OM1 62.5 um 30 m, OM4 50 um 300 m, OM3 50 um "
                            "300 m") +
            line("Wavelength", "850 nm") + line("Vendor", "ACME OPTICS (OUI 00:90:65)") +
            line("Part number", "SFP-10G-SR") + line("Revision", "A") + line("Serial", "SR0001") +
            line("Date code", "230115 (2023-01-15)") + line("Retimer or CDR", "no") +
            line("Diagnostic type", "0x68 (digital diagnostics implemented, internally "
                                    "calibrated, average RX power)") +
            line("Options", "TX_DISABLE, TX_FAULT, LOS") +
            line("Enhanced options",
                 "alarm and warning flags, soft TX_DISABLE, soft TX_FAULT, soft RX_LOS") +
            line("Check codes", "CC_BASE ok, CC_EXT ok, CC_DMI ok"));
}

struct SfpKindCase {
    const char *name;
    Image (*build)();
    const char *compliance, *lengths, *wavelength, *diagnostics;
};

// Three sfp_kinds: their compliance codes, link lengths per medium in its unit,
// the wavelength (bytes 60-61) or cable compliance, and whether the module
// has diagnostics at all.
const SfpKindCase sfp_kinds[] = {
    {"SR", sfp_sr, "10GBASE-SR",
     "OM2 50 um 80 m, OM1 62.5 um 30 m, OM4 50 um 300 m, OM3 50 um 300 m", "850 nm", nullptr},
    {"LR", sfp_lr, "10GBASE-LR", "SMF 10 km, SMF 10000 m", "1310 nm", nullptr},
    {"DAC", sfp_dac, "Passive cable", "copper cable 3 m",
     "copper cable: no wavelength (SFF-8431 Appendix E)",
     "not available: the module has no digital diagnostics (A0h byte 92 bit 6)"},
};

class Sff8472Kind : public testing::TestWithParam<SfpKindCase>
{
};

TEST_P(Sff8472Kind, IdentityFields)
{
    const SfpKindCase &k = GetParam();
    Image a0 = k.build();
    const Module m = decode(seal_a0(a0), with_a2(sfp_a2()));
    ASSERT_EQ(m.verdict, Verdict::decoded);
    const std::string text = identity_text(m);
    EXPECT_NE(text.find(line("Compliance", k.compliance)), std::string::npos) << text;
    EXPECT_NE(text.find(line("Lengths", k.lengths)), std::string::npos) << text;
    EXPECT_NE(text.find(line("Wavelength", k.wavelength)), std::string::npos) << text;
    if (k.diagnostics) {
        EXPECT_EQ(diagnostics_text(m).substr(0, 22 + std::strlen(k.diagnostics) + 1),
                  line("Diagnostics", k.diagnostics));
    } else {
        EXPECT_TRUE(m.diagnostics.available) << m.diagnostics.note;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Sff8472Kind, testing::ValuesIn(sfp_kinds), case_name<SfpKindCase>);

// The issue's module, internally calibrated: 25.0 °C, 3.3 V, 6.0 mA, 0.5 mW
// and 0.4 mW from the counts of SFF-8472's units; dBm = 10 log10(mW).
TEST(Sff8472, InternalCalibration)
{
    Image a0 = sfp_sr();
    const Module m = decode(seal_a0(a0), with_a2(sfp_a2()));
    EXPECT_EQ(diagnostics_text(m),
              line("Calibration", "internal") + line("Temperature", "+25.00°C") +
                  line("Vcc", "3.3000 V") + line("TX bias", "6.000 mA") +
                  line("TX power", "0.5000 mW (-3.01 dBm)") +
                  line("RX power", "0.4000 mW (-3.98 dBm)") + line("RX power type", "average") +
                  line("Thresholds", "low alarm / low warning / high warning / high alarm") +
                  line("Temperature", "-5.00°C / +0.00°C / +70.00°C / +75.00°C", 4) +
                  line("Vcc", "2.9700 V / 3.1350 V / 3.4650 V / 3.6300 V", 4) +
                  line("TX bias", "2.000 mA / 3.000 mA / 10.000 mA / 12.000 mA", 4) +
                  line("TX power",
                       "0.1000 mW (-10.00 dBm) / 0.1259 mW (-9.00 dBm) / 0.7943 mW "
                       "(-1.00 dBm) / 1.0000 mW (0.00 dBm)",
                       4) +
                  line("RX power",
                       "0.0000 mW (no light) / 0.0001 mW (-40.00 dBm) / 0.7943 mW "
                       "(-1.00 dBm) / 1.0000 mW (0.00 dBm)",
                       4) +
                  line("Flags", "none set") +
                  line("Status", "data ready, TX disable pin off, soft TX disable off, TX fault "
                                 "off, RX LOS off") +
                  line("Out of range", "none"));
    const std::string json = json_of(m);
    for (const char *expected :
         {"\"temperature_c\": 25.0", "\"vcc_v\": 3.3", "\"tx_bias_ma\": 6.0", "\"mw\": 0.5",
          "\"dbm\": -3.01", "\"mw\": 0.4", "\"dbm\": -3.98", "\"calibration\": \"internal\""})
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
}

// SFF-8472 external calibration: X = slope * X_ad + offset for temperature,
// Vcc, bias and TX power (slope unsigned 8.8 fixed point, offset signed in
// the measurand's units), RX power = sum of Rx_PWR(i) * x^i in single
// precision. The constants below are solved from those formulas for the
// issue's module: the same raw counts as above, read as 20.0 °C, 12.0 mA,
// 0.25 mW and 0.8 mW.
TEST(Sff8472, ExternalCalibration)
{
    const A2Values raw; // 25.0 °C, 3.3 V, 6.0 mA, 0.5 mW, 0.4 mW as counts
    const double t_slope = 0.75, i_slope = 2.0, p_slope = 0.625, v_slope = 1.0;
    const int t_offset = temperature_count(20.0) - static_cast<int>(t_slope * raw.temperature);
    const int i_offset = static_cast<int>(bias_count(12.0) - i_slope * raw.bias);
    const int p_offset = static_cast<int>(power_count(0.25) - p_slope * raw.tx_power);
    const int v_offset = -100; // 3.3000 V read as 3.2900 V
    ASSERT_EQ(t_offset, 320);
    ASSERT_EQ(p_offset, -625);
    // RX: P2 = 2^-12, P1 = 1, P0 = 8000 - 4000^2 / 4096 - 4000, all exact in
    // single precision.
    const float p2 = 1.0f / 4096, p1 = 1.0f;
    const float p0 = power_count(0.8) - p2 * raw.rx_power * raw.rx_power - p1 * raw.rx_power;
    ASSERT_EQ(p0, 93.75f);

    Image a2 = sfp_a2(raw);
    a2.single(56, 0).single(60, 0).single(64, p2).single(68, p1).single(72, p0);
    a2.word(76, static_cast<unsigned>(i_slope * 256)).sword(78, i_offset);
    a2.word(80, static_cast<unsigned>(p_slope * 256)).sword(82, p_offset);
    a2.word(84, static_cast<unsigned>(t_slope * 256)).sword(86, t_offset);
    a2.word(88, static_cast<unsigned>(v_slope * 256)).sword(90, v_offset);
    Image a0 = sfp_lr();
    const Module m = decode(seal_a0(a0), with_a2(a2));
    ASSERT_TRUE(m.diagnostics.available) << m.diagnostics.note;
    const std::string text = diagnostics_text(m);
    for (const std::string &expected :
         {line("Calibration", "external"), line("Temperature", "+20.00°C"), line("Vcc", "3.2900 V"),
          line("TX bias", "12.000 mA"), line("TX power", "0.2500 mW (-6.02 dBm)"),
          line("RX power", "0.8000 mW (-0.97 dBm)"),
          // Thresholds through the same constants: 75 °C is 0.75 * 19200 +
          // 320 = 14720/256 = 57.50 °C; 0.1 mW is 0.625 * 1000 - 625 = 0;
          // 1.0 mW of RX is 10^8/4096 + 10^4 + 93.75 = 34507.8 = 3.4508 mW.
          line("Temperature", "-2.50°C / +1.25°C / +53.75°C / +57.50°C", 4),
          // 0.1259 mW: 0.625 * 1259 - 625 = 161.875, 0.0162 mW.
          line("TX power",
               "0.0000 mW (no light) / 0.0162 mW (-17.91 dBm) / 0.4339 mW (-3.63 dBm) "
               "/ 0.5625 mW (-2.50 dBm)",
               4),
          // 7943 counts: 7943^2 / 4096 in single precision is 15403.137, and
          // with 7943 + 93.75 gives 23439.887, 2.3440 mW.
          line("RX power",
               "0.0094 mW (-20.28 dBm) / 0.0095 mW (-20.23 dBm) / 2.3440 mW (3.70 dBm) "
               "/ 3.4508 mW (5.38 dBm)",
               4)})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    const std::string json = json_of(m);
    for (const char *expected :
         {"\"temperature_c\": 20.0", "\"vcc_v\": 3.29", "\"tx_bias_ma\": 12.0", "\"mw\": 0.25",
          "\"mw\": 0.8", "\"dbm\": -0.97", "\"calibration\": \"external\""})
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
}

struct ReadingCase {
    const char *name;
    int temperature;
    unsigned tx_power, rx_power;
    const char *temperature_text, *tx_text, *rx_text, *temperature_json, *rx_json;
};

// Signed temperature in 1/256 °C, rounded to hundredths (never "-0.00");
// power in 0.1 µW, zero being no light.
const ReadingCase reading_cases[] = {
    {"MinusTenAndAHalf", -2688, 5000, 0, "-10.50°C", "0.5000 mW (-3.01 dBm)",
     "0.0000 mW (no light)", "\"temperature_c\": -10.5,", "\"mw\": 0.0,"},
    {"JustBelowZero", -1, 1, 65535, "+0.00°C", "0.0001 mW (-40.00 dBm)", "6.5535 mW (8.16 dBm)",
     "\"temperature_c\": 0.0,", "\"mw\": 6.5535,"},
    {"Coldest", -32768, 0, 1, "-128.00°C", "0.0000 mW (no light)", "0.0001 mW (-40.00 dBm)",
     "\"temperature_c\": -128.0,", "\"dbm\": -40.0,"},
    {"Hottest", 32767, 10000, 10000, "+128.00°C", "1.0000 mW (0.00 dBm)", "1.0000 mW (0.00 dBm)",
     "\"temperature_c\": 128.0,", "\"dbm\": 0.0,"},
};

class Sff8472Reading : public testing::TestWithParam<ReadingCase>
{
};

TEST_P(Sff8472Reading, RoundedAndNoLight)
{
    const ReadingCase &c = GetParam();
    A2Values v;
    v.temperature = c.temperature;
    v.tx_power = c.tx_power;
    v.rx_power = c.rx_power;
    Image a0 = sfp_sr();
    const Module m = decode(seal_a0(a0), with_a2(sfp_a2(v)));
    const std::string text = diagnostics_text(m);
    EXPECT_NE(text.find(line("Temperature", c.temperature_text)), std::string::npos) << text;
    EXPECT_NE(text.find(line("TX power", c.tx_text)), std::string::npos) << text;
    EXPECT_NE(text.find(line("RX power", c.rx_text)), std::string::npos) << text;
    const std::string json = json_of(m);
    EXPECT_NE(json.find(c.temperature_json), std::string::npos) << json;
    EXPECT_NE(json.find(c.rx_json), std::string::npos) << json;
    EXPECT_EQ(json.find("inf"), std::string::npos);
    const nlohmann::json rx = nlohmann::json::parse(json)["diagnostics"]["lanes"][0]["rx_power"];
    EXPECT_EQ(rx["no_light"], c.rx_power == 0);
    EXPECT_EQ(rx["dbm"].is_null(), c.rx_power == 0);
}

INSTANTIATE_TEST_SUITE_P(Readings, Sff8472Reading, testing::ValuesIn(reading_cases),
                         case_name<ReadingCase>);

// Alarm flags in A2h bytes 112-113 and warnings in 116-117 (temperature
// high: bit 7 of the first; RX power low: bit 6 of the second), status in
// byte 110 (bit 6 soft TX disable, bit 1 RX LOS).
TEST(Sff8472, FlagsStatusAndOutOfRange)
{
    Image a2 = sfp_a2();
    a2.set(110, {0x42}).set(112, {0x80, 0x40}).set(116, {0x80, 0x40});
    Image a0 = sfp_sr();
    const Module m = decode(seal_a0(a0), with_a2(a2));
    const std::string text = diagnostics_text(m);
    EXPECT_NE(text.find(line("Flags", "Temperature high alarm, Temperature high warning, RX power "
                                      "low alarm, RX power low warning")),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(line("Status", "data ready, TX disable pin off, soft TX disable on, TX "
                                       "fault off, RX LOS on")),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(line("Out of range", "Temperature above its high alarm, RX power below its "
                                             "low alarm (the module's flags)")),
              std::string::npos)
        << text;
    const nlohmann::json doc = nlohmann::json::parse(json_of(m));
    EXPECT_EQ(doc["out_of_range"]["source"], "flags");
    EXPECT_EQ(doc["out_of_range"]["entries"].size(), 2u);
    EXPECT_EQ(doc["status"]["lanes"][0]["rx_los"], true);
    EXPECT_EQ(doc["status"]["lanes"][0]["soft_tx_disable"], true);
    EXPECT_EQ(doc["status"]["lanes"][0]["tx_fault"], false);
}

// A module without flags (A0h byte 93 bit 7 clear): its readings are held
// against its thresholds; the soft status bits it does not report are
// absent.
TEST(Sff8472, OutOfRangeFromThresholdsWithoutFlags)
{
    A2Values v;
    v.temperature = temperature_count(80);
    v.bias = bias_count(2.5); // below the 3 mA warning, above the 2 mA alarm
    Image a0 = sfp_sr();
    a0.set(93, {0x00});
    const Module m = decode(seal_a0(a0), with_a2(sfp_a2(v)));
    const std::string text = diagnostics_text(m);
    EXPECT_NE(text.find(line("Flags", "not available: the module has no alarm and warning flags "
                                      "(A0h byte 93 bit 7)")),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(line("Out of range", "Temperature above its high alarm, TX bias below its "
                                             "low warning (readings against thresholds)")),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(line("Status", "data ready, TX disable pin off")), std::string::npos)
        << text;
}

// Diagnostics claimed with neither calibration bit: the counts are not
// converted, and the module is not called externally calibrated.
TEST(Sff8472, NeitherCalibrationGivesNoNumbers)
{
    Image a0 = sfp_sr();
    a0.set(92, {0x40});
    const Module m = decode(seal_a0(a0), with_a2(sfp_a2()));
    EXPECT_FALSE(m.diagnostics.available);
    EXPECT_FALSE(m.thresholds.available);
    const std::string text = diagnostics_text(m);
    EXPECT_EQ(text.find("°C"), std::string::npos) << text;
    EXPECT_EQ(text.find("externally calibrated"), std::string::npos) << text;
    EXPECT_NE(text.find("neither internal nor external calibration (A0h byte 92 is 0x40)"),
              std::string::npos)
        << text;
    EXPECT_TRUE(metrics(m).empty());
}

} // namespace
