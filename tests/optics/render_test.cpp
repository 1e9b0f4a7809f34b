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

// Decimals are written with exactly the places the hardware resolves, in
// pretty and in compact form, and the documents are JSON.
TEST(Render, JsonNumbersAreTheRoundedDecimals)
{
    Image a0 = sfp_sr();
    Image a2 = sfp_a2();
    const Module m = decode(seal_a0(a0), Pages{seal_a2(a2).bytes, {}, {}});
    const nlohmann::json tree = to_json(m);
    const std::string compact = json_text(tree, -1);
    EXPECT_PRED2(holds, compact, "\"vcc_v\":3.3000");
    EXPECT_PRED2(holds, compact, "\"temperature_c\":25.00");
    EXPECT_PRED2(holds, compact, "\"high_alarm\":{\"dbm\":0.00,\"mw\":1.0000,\"no_light\":false}");
    EXPECT_EQ(compact.find("subtype"), std::string::npos);
    const nlohmann::json parsed = nlohmann::json::parse(json_text(tree));
    EXPECT_EQ(parsed, nlohmann::json::parse(compact));
    EXPECT_DOUBLE_EQ(parsed["diagnostics"]["vcc_v"].get<double>(), 3.3);
    EXPECT_EQ(parsed["verdict"], "decoded");
    EXPECT_EQ(parsed["standard"], "SFF-8472");
    // Decimals inside a document of the caller's, next to its own values.
    nlohmann::json doc{{"port", 3}, {"module", tree}, {"ratio", 0.5}};
    EXPECT_PRED2(holds, json_text(doc, -1), "\"port\":3,\"ratio\":0.5}");
    EXPECT_PRED2(holds, json_text(doc, -1), "{\"module\":{");
    EXPECT_EQ(json_text(decimal_json(Decimal{-5, 2})), "-0.05");
    EXPECT_EQ(json_text(decimal_json(Decimal{0, 4})), "0.0000");
    EXPECT_EQ(json_text(nlohmann::json::object()), "{}");
    EXPECT_EQ(json_text(nlohmann::json::array()), "[]");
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
