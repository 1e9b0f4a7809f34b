// How a module is shown: SFF-8024 names, text fields with bytes that are no
// ASCII, exact decimals in JSON, the metrics samples, the hexdump and the
// one-line summary.
#include "modules.hpp"
#include "test_text.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace optics_test;
using namespace vexa::optics;

// SFF-8024 table 4-1: names through 0x25, then reserved to 0x7F and vendor
// specific above.
TEST(Names, Identifiers)
{
    const std::pair<uint8_t, const char *> rows[] = {
        {0x00, "Unknown or unspecified"},
        {0x03, "SFP/SFP+/SFP28"},
        {0x0B, "DWDM-SFP/SFP+ (not using SFF-8472)"},
        {0x0C, "QSFP"},
        {0x0D, "QSFP+"},
        {0x11, "QSFP28"},
        {0x18, "QSFP-DD"},
        {0x19, "OSFP"},
        {0x1E, "QSFP+ with CMIS"},
        {0x1F, "SFP-DD with CMIS"},
        {0x25, "CDFP (x16 PCIe) with CMIS"},
        {0x26, "Reserved"},
        {0x7F, "Reserved"},
        {0x80, "Vendor specific"},
        {0xFF, "Vendor specific"},
    };
    for (const auto &[code, name] : rows)
        EXPECT_EQ(identifier_name(code), name) << int(code);
}

// SFF-8024 table 4-3 through an SFP's byte 2, and table 4-2's two columns:
// 0x04-0x06 are Manchester, SONET scrambled, 64B/66B for SFF-8472 and
// SONET scrambled, 64B/66B, Manchester for SFF-8636.
TEST(Names, ConnectorsAndEncodingColumns)
{
    const std::pair<uint8_t, const char *> connectors[] = {
        {0x01, "SC"},
        {0x07, "LC"},
        {0x0C, "MPO 1x12"},
        {0x21, "Copper pigtail"},
        {0x22, "RJ45"},
        {0x23, "No separable connector"},
        {0x28, "MPO 1x16"},
        {0x0E, "Reserved"},
        {0x80, "Vendor specific"},
    };
    for (const auto &[code, name] : connectors) {
        Image a0 = sfp_sr();
        a0.set(2, {code});
        const Module m = decode(seal_a0(a0));
        ASSERT_TRUE(m.identity.connector);
        EXPECT_EQ(m.identity.connector->name, name) << int(code);
    }
    const char *sff8472[] = {"Manchester", "SONET Scrambled", "64B/66B"};
    const char *sff8636[] = {"SONET Scrambled", "64B/66B", "Manchester"};
    for (uint8_t code = 4; code <= 6; ++code) {
        Image a0 = sfp_sr(), q = qsfp_sr4();
        a0.set(11, {code});
        q.set(139, {code});
        EXPECT_EQ(decode(seal_a0(a0)).identity.encoding->name, sff8472[code - 4]);
        EXPECT_EQ(decode(seal_qsfp(q)).identity.encoding->name, sff8636[code - 4]);
    }
}

// SFF-8472 table 8-3, bytes 64-65 one bit at a time: byte 64 declares power
// levels 4 (bit 6), 3 (bit 5) and 2 (bit 1), paging (bit 4), a retimer or
// CDR (bit 3: one bit for the module), cooling (bit 2) and a linear receiver
// output (bit 0); byte 65 bit 7 the decision threshold, bit 6 a tunable
// transmitter. Byte 1 codes from 0x08 are unallocated, none vendor specific.
TEST(Names, Sff8472OptionBitsAndExtendedIdentifier)
{
    const struct {
        size_t byte;
        int bit;
        const char *name;
    } bits[] = {
        {64, 6, "power level 4"},          {64, 5, "power level 3"},
        {64, 4, "paging implemented"},     {64, 3, "retimer or CDR"},
        {64, 2, "cooled transceiver"},     {64, 1, "power level 2"},
        {64, 0, "linear receiver output"}, {65, 7, "receiver decision threshold"},
        {65, 6, "tunable transmitter"},
    };
    for (const auto &b : bits) {
        Image a0 = sfp_sr();
        a0.set(64, {0x00, 0x00}).set(b.byte, {static_cast<uint8_t>(1u << b.bit)});
        const Module m = decode(seal_a0(a0));
        EXPECT_EQ(m.identity.options, std::vector<std::string>{b.name}) << b.byte << "." << b.bit;
        EXPECT_EQ(m.identity.cdr, b.byte == 64 && b.bit == 3) << b.byte << "." << b.bit;
        EXPECT_FALSE(m.identity.tx_cdr || m.identity.rx_cdr);
    }
    Image a0 = sfp_sr();
    a0.set(64, {0x08}).set(1, {0x80});
    const std::string text = identity_text(decode(seal_a0(a0)));
    EXPECT_PRED2(holds, text, line("Retimer or CDR", "yes"));
    EXPECT_PRED2(holds, text, line("Extended identifier", "0x80 (Reserved)"));
}

// SFF-8636 byte 221 bit 2 (application select table) and SFF-8024 table 4-4
// code 0x0E (10 Mb/s single pair Ethernet) in byte 192.
TEST(Names, Sff8636EnhancedOptionsAndExtendedCompliance)
{
    Image q = qsfp_sr4();
    q.set(192, {0x0E}).set(221, {0x04});
    const Module m = decode(seal_qsfp(q));
    EXPECT_EQ(m.identity.enhanced_options, std::vector<std::string>{"application select table"});
    ASSERT_TRUE(m.identity.extended_compliance);
    EXPECT_EQ(m.identity.extended_compliance->name, "10 Mb/s single pair Ethernet (802.3cg)");
}

// A vendor name with a Latin-1 byte and a control byte: kept as bytes, \xNN
// in text, and in JSON the code point of each byte's number, so that the
// bytes come back by encoding the string as ISO 8859-1.
TEST(Render, NonAsciiVendorKeepsItsBytes)
{
    const std::string vendor = "ACM\xC9 \x01OPTICS";
    Image a0 = sfp_sr();
    a0.text(20, 16, vendor);
    const Module m = decode(seal_a0(a0));
    EXPECT_EQ(m.identity.vendor, vendor);
    EXPECT_PRED2(holds, identity_text(m), line("Vendor", "ACM\\xc9 \\x01OPTICS (OUI 00:90:65)"));
    const std::string json = json_of(m);
    EXPECT_PRED2(holds, json, "\"vendor\": \"ACM\xC3\x89 \\u0001OPTICS\"");
    const std::string back = nlohmann::json::parse(json)["identity"]["vendor"];
    std::string bytes;
    for (size_t i = 0; i < back.size(); ++i) {
        const auto c = static_cast<unsigned char>(back[i]);
        if (c >= 0xC0) // two-byte sequence of a code point below 0x100
            bytes += static_cast<char>(((c & 0x03) << 6) | (back[++i] & 0x3F));
        else
            bytes += static_cast<char>(c);
    }
    EXPECT_EQ(bytes, vendor);
    EXPECT_EQ(summary_text(m),
              "SFP/SFP+/SFP28  ACM\\xc9 \\x01OPTICS  SFP-10G-SR  S/N SR0001  (SFF-8472)");
}

// Numbers are the decimals the hardware resolves, as the doubles nearest to
// them: nlohmann's shortest form writes them without binary noise (3.3 V as
// 3.3, where 33000 x 100 uV computed in binary is 3.3000000000000003), and
// they parse back to exactly the decimal. A JSON number has no trailing
// zeros; the text keeps the fixed places.
TEST(Render, JsonNumbersAreTheRoundedDecimals)
{
    Image a0 = sfp_sr();
    A2Values v;
    v.vcc = 33000;  // 3.3 V
    v.tx_power = 1; // 0.0001 mW
    v.rx_power = 7; // 0.0007 mW
    v.bias = 3;     // 0.006 mA
    Image a2 = sfp_a2(v);
    const Module m = decode(seal_a0(a0), Pages{seal_a2(a2).bytes, {}, {}});
    ASSERT_NE(33000 * 100e-6, 3.3) << "the noise this test is about";
    const std::string compact = to_json(m).dump();
    EXPECT_PRED2(holds, compact, "\"vcc_v\":3.3}");
    EXPECT_PRED2(holds, compact, "\"temperature_c\":25.0,");
    EXPECT_PRED2(holds, compact, "\"tx_bias_ma\":0.006,");
    EXPECT_PRED2(holds, compact, "\"tx_power\":{\"dbm\":-40.0,\"mw\":0.0001,\"no_light\":false}");
    EXPECT_PRED2(holds, compact, "\"mw\":0.0007,");
    // 10 log10(0.0007) = -31.549...: two places.
    EXPECT_PRED2(holds, compact, "\"dbm\":-31.55,");
    EXPECT_PRED2(holds, compact, "\"high_alarm\":{\"dbm\":0.0,\"mw\":1.0,\"no_light\":false}");
    EXPECT_EQ(compact.find("0000000"), std::string::npos) << compact;
    EXPECT_EQ(compact.find("9999999"), std::string::npos) << compact;
    const nlohmann::json parsed = nlohmann::json::parse(compact);
    EXPECT_EQ(parsed["diagnostics"]["vcc_v"].get<double>(), 3.3);
    EXPECT_EQ(parsed["diagnostics"]["lanes"][0]["rx_power"]["mw"].get<double>(), 0.0007);
    EXPECT_EQ(parsed["thresholds"]["vcc_v"]["low_warning"].get<double>(), 3.135);
    EXPECT_EQ(parsed["verdict"], "decoded");
    EXPECT_EQ(parsed["standard"], "SFF-8472");
    EXPECT_PRED2(holds, diagnostics_text(m), line("Vcc", "3.3000 V"));
    EXPECT_PRED2(holds, diagnostics_text(m), line("TX bias", "0.006 mA"));
}

// Metrics in base units, the lane as a label where there is one: the SFP's
// 6.0 mA is 0.006000 A, 0.5 mW 0.0005000 W.
TEST(Render, MetricsOfAnSfpAndAQsfp)
{
    Image a0 = sfp_sr();
    Image a2 = sfp_a2();
    const std::vector<Metric> sfp = metrics(decode(seal_a0(a0), Pages{seal_a2(a2).bytes, {}, {}}));
    ASSERT_EQ(sfp.size(), 5u);
    const std::tuple<const char *, int, const char *> expected[] = {
        {"vexa_port_module_temperature_celsius", 0, "25.00"},
        {"vexa_port_module_supply_voltage_volts", 0, "3.3000"},
        {"vexa_port_module_tx_bias_amperes", 1, "0.006000"},
        {"vexa_port_module_tx_power_watts", 1, "0.0005000"},
        {"vexa_port_module_rx_power_watts", 1, "0.0004000"},
    };
    for (size_t i = 0; i < sfp.size(); ++i) {
        EXPECT_EQ(sfp[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(sfp[i].lane, std::get<1>(expected[i]));
        EXPECT_EQ(sfp[i].text, std::get<2>(expected[i]));
        EXPECT_DOUBLE_EQ(sfp[i].value, std::stod(sfp[i].text));
        EXPECT_FALSE(sfp[i].help.empty());
    }
    Image q = qsfp_sr4();
    const std::vector<Metric> qsfp = metrics(decode(seal_qsfp(q)));
    ASSERT_EQ(qsfp.size(), 2u + 4 * 3);
    EXPECT_EQ(qsfp[2 + 3 * 3].lane, 4);
    EXPECT_EQ(qsfp[2 + 3 * 3 + 2].text, "0.0010000"); // lane 4 RX 1.0 mW
    EXPECT_TRUE(metrics(decode(Image(256, 0xFF))).empty());
}

// The hexdump the tool shows beside every decode: offset, sixteen bytes,
// their ASCII.
TEST(Render, HexdumpAndHexBytes)
{
    std::vector<uint8_t> bytes(18);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0x3E + i);
    bytes[1] = 0x00;
    EXPECT_EQ(hexdump(bytes),
              "00: 3e 00 40 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d    >.@ABCDEFGHIJKLM\n"
              "10: 4e 4f    NO\n");
    EXPECT_EQ(hex_bytes(std::vector<uint8_t>{0x03, 0x04, 0xff}), "03 04 ff");
    EXPECT_EQ(hexdump({}), "");
}

TEST(Render, Summaries)
{
    Image q = qsfp_sr4();
    EXPECT_EQ(summary_text(decode(seal_qsfp(q))),
              "QSFP28  ACME OPTICS  QSFP-100G-SR4  S/N Q4SR0001  (SFF-8636)");
    EXPECT_EQ(summary_text(decode(Image(256, 0x00))), "blank EEPROM");
    EXPECT_EQ(summary_text(decode(Image(256, 0x06))), "unknown module (identifier 0x06, XFP)");
    EXPECT_EQ(summary_text(decode(Image(12))), "module memory of 12 bytes: not decoded");
}

} // namespace
