// Whole module memories of the kinds the tests decode, each written from the
// standard's layout (byte addresses in the comments) with correct check
// codes; a test changes what it needs and calls the matching `seal`.
#pragma once

#include "images.hpp"

#include <gtest/gtest.h>

#include "optics/module.hpp"
#include "optics/render.hpp"

#include <optional>
#include <span>
#include <string>

namespace optics_test
{

// --- SFF-8472 ---------------------------------------------------------

// A0h of a 10GBASE-SR SFP+ (850 nm, LC), internally calibrated diagnostics
// with alarm and warning flags and the soft status bits.
inline Image sfp_sr()
{
    Image a0;
    a0.set(0, {0x03, 0x04, 0x07}); // identifier SFP, extended id, connector LC
    a0.set(3, {0x10});             // 10GBASE-SR
    a0.set(11, {0x06, 103, 0x00}); // 64B/66B, 10.3 GBd, rate identifier
    a0.set(16, {8, 3, 30, 30});    // OM2 80 m, OM1 30 m, OM4 300 m, OM3 300 m
    a0.text(20, 16, "ACME OPTICS");
    a0.set(37, {0x00, 0x90, 0x65});
    a0.text(40, 16, "SFP-10G-SR");
    a0.text(56, 4, "A");
    a0.word(60, 850);
    a0.set(64, {0x00, 0x1A}); // TX_DISABLE, TX_FAULT, LOS
    a0.text(68, 16, "SR0001");
    a0.text(84, 8, "230115");
    a0.set(92, {0x68, 0xF0, 0x08}); // DDM internal average; flags, soft bits; Rev 12.3
    return a0;
}

// A0h of a 10GBASE-LR SFP+ (1310 nm), externally calibrated.
inline Image sfp_lr()
{
    Image a0 = sfp_sr();
    a0.set(3, {0x20});                 // 10GBASE-LR
    a0.set(14, {10, 100, 0, 0, 0, 0}); // SMF 10 km, 100 x 100 m
    a0.text(40, 16, "SFP-10G-LR");
    a0.word(60, 1310);
    a0.set(92, {0x58}); // DDM, externally calibrated, average
    return a0;
}

// A0h of a 3 m passive direct-attach cable: no diagnostics.
inline Image sfp_dac()
{
    Image a0 = sfp_sr();
    a0.set(2, {0x21}); // copper pigtail
    a0.set(3, {0x00});
    a0.set(8, {0x04});        // passive cable
    a0.set(16, {0, 0, 3, 0}); // copper 3 m
    a0.text(40, 16, "SFP-H10GB-CU3M");
    a0.set(60, {0x01, 0x00}); // SFF-8431 Appendix E
    a0.set(65, {0x00});
    a0.set(92, {0x00, 0x00, 0x00});
    return a0;
}

inline Image &seal_a0(Image &a0)
{
    return a0.check(0, 62, 63).check(64, 94, 95);
}

// The A2h readings and thresholds in the standard's raw counts.
struct A2Values {
    int temperature = temperature_count(25.0);
    unsigned vcc = vcc_count(3.3), bias = bias_count(6.0);
    unsigned tx_power = power_count(0.5), rx_power = power_count(0.4);
};

// A2h with thresholds (bytes 0-39: temperature, Vcc, bias, TX power, RX
// power; high alarm, low alarm, high warning, low warning), readings
// (96-105), status (110) and flags (112-117).
inline Image sfp_a2(const A2Values &v = {})
{
    Image a2;
    a2.sword(0, temperature_count(75)).sword(2, temperature_count(-5));
    a2.sword(4, temperature_count(70)).sword(6, temperature_count(0));
    a2.word(8, vcc_count(3.63)).word(10, vcc_count(2.97));
    a2.word(12, vcc_count(3.465)).word(14, vcc_count(3.135));
    a2.word(16, bias_count(12)).word(18, bias_count(2));
    a2.word(20, bias_count(10)).word(22, bias_count(3));
    a2.word(24, power_count(1.0)).word(26, power_count(0.1));
    a2.word(28, power_count(0.7943)).word(30, power_count(0.1259));
    a2.word(32, power_count(1.0)).word(34, 0);
    a2.word(36, power_count(0.7943)).word(38, 1);
    a2.sword(96, v.temperature).word(98, v.vcc).word(100, v.bias);
    a2.word(102, v.tx_power).word(104, v.rx_power);
    return a2;
}

inline Image &seal_a2(Image &a2)
{
    return a2.check(0, 94, 95);
}

// --- SFF-8636 ---------------------------------------------------------

// Lower memory and page 00h of a 100GBASE-SR4 QSFP28 (850 nm VCSEL, MPO,
// paged memory, data ready), four lanes of monitors.
inline Image qsfp_sr4()
{
    Image m;
    m.set(0, {0x11, 0x08, 0x00}); // QSFP28, SFF-8636 Rev 2.8-2.10, paged, ready
    m.sword(22, temperature_count(35.5)).word(26, vcc_count(3.2999));
    const double rx[4] = {0.5, 0.0, 0.7943, 1.0}, bias[4] = {7.0, 7.25, 6.5, 8.0};
    const double tx[4] = {0.6, 0.61, 0.62, 0.63};
    for (int i = 0; i < 4; ++i) {
        m.word(34 + 2 * i, power_count(rx[i]));
        m.word(42 + 2 * i, bias_count(bias[i]));
        m.word(50 + 2 * i, power_count(tx[i]));
    }
    m.set(128, {0x11, 0xCC, 0x0C});   // identifier, class 4 with TX and RX CDR, MPO 1x12
    m.set(131, {0x80});               // extended compliance in byte 192
    m.set(139, {0x05, 0xFF, 0x00});   // 64B/66B (SFF-8636 column), rate in byte 222
    m.set(143, {35, 0, 0, 50, 0x00}); // OM3 70 m, OM4 100 m, 850 nm VCSEL
    m.text(148, 16, "ACME OPTICS");
    m.set(165, {0x00, 0x17, 0x6A});
    m.text(168, 16, "QSFP-100G-SR4");
    m.text(184, 2, "01");
    m.word(186, 850 * 20).word(188, 10 * 200); // 850 nm, +/- 10 nm
    m.set(190, {70});
    m.set(192, {0x02}); // 100GBASE-SR4
    m.set(195, {0x1A}); // TX_DISABLE, TX_FAULT, TX LOS
    m.text(196, 16, "Q4SR0001");
    m.text(212, 8, "22110342");
    m.set(220, {0x3C, 0x10, 103}); // temp, Vcc, average RX, TX power; 25.75 GBd
    return m;
}

// 100GBASE-LR4 QSFP28 on flat memory (no page 03h).
inline Image qsfp_lr4()
{
    Image m = qsfp_sr4();
    m.set(2, {0x04});                   // flat memory
    m.set(142, {10, 0, 0, 0, 0, 0x40}); // SMF 10 km; 1310 nm DFB
    m.set(130, {0x07});                 // LC
    m.text(168, 16, "QSFP-100G-LR4");
    m.word(186, 1310 * 20).word(188, 13 * 20); // 1310 nm, +/- 1.3 nm
    m.set(192, {0x03});                        // 100GBASE-LR4
    return m;
}

// 100GBASE-CR4 direct-attach copper cable, 3 m, flat memory, no monitors.
inline Image qsfp_dac()
{
    Image m = qsfp_sr4();
    m.set(2, {0x04});
    m.set(129, {0x00, 0x23});          // class 1, no separable connector
    m.set(142, {0, 0, 0, 0, 3, 0xA0}); // copper 3 m, unequalized copper
    m.text(168, 16, "QSFP-100G-CU3M");
    m.set(186, {5, 8, 0, 0}); // 5 dB at 2.5 GHz, 8 dB at 5 GHz
    m.set(192, {0x0B});
    m.set(220, {0x00});
    return m;
}

inline Image &seal_qsfp(Image &m)
{
    return m.check(128, 190, 191).check(192, 222, 223);
}

// Upper half of page 03h: temperature (128), Vcc (144), RX power (176), TX
// bias (184), TX power (192); high alarm, low alarm, high warning, low
// warning each.
inline Image qsfp_page03()
{
    Image p(128);
    p.sword(0, temperature_count(75)).sword(2, temperature_count(-5));
    p.sword(4, temperature_count(70)).sword(6, temperature_count(0));
    p.word(16, vcc_count(3.6)).word(18, vcc_count(3.0));
    p.word(20, vcc_count(3.5)).word(22, vcc_count(3.1));
    p.word(48, power_count(3.0)).word(50, power_count(0.05));
    p.word(52, power_count(2.5)).word(54, power_count(0.1));
    p.word(56, bias_count(15)).word(58, bias_count(2));
    p.word(60, bias_count(12)).word(62, bias_count(4));
    p.word(64, power_count(2.0)).word(66, power_count(0.2));
    p.word(68, power_count(1.6)).word(70, power_count(0.3));
    return p;
}

// --- CMIS -------------------------------------------------------------

// Lower memory and page 00h of a 400G QSFP-DD on single-mode fibre, CMIS 5.0,
// paged memory, module ready.
inline Image cmis_qsfp_dd()
{
    Image m;
    m.set(0, {0x18, 0x50, 0x00, 0x03 << 1}); // QSFP-DD, CMIS 5.0, paged, ModuleReady
    m.set(9, {0x01});                        // temperature high alarm
    m.sword(14, temperature_count(45)).word(16, vcc_count(3.3));
    m.set(85, {0x02});                         // SMF
    m.set(86, {0x11, 0x1C, 0x88, 0x01, 0xFF}); // one application, 8 host and 8 media lanes
    m.set(128, {0x18});
    m.text(129, 16, "ACME OPTICS");
    m.set(145, {0x00, 0x17, 0x6A});
    m.text(148, 16, "QDD-400G-DR4");
    m.text(164, 2, "A0");
    m.text(166, 16, "DD0001");
    m.text(182, 8, "230301AB");
    m.set(200, {0xE0, 56}); // class 8, 56 x 0.25 W
    m.set(203, {0x0C});     // MPO 1x12
    m.set(212, {0x06});     // 1310 nm EML
    return m;
}

// A 2 m passive copper OSFP on flat memory.
inline Image cmis_osfp_dac()
{
    Image m = cmis_qsfp_dd();
    m.set(0, {0x19, 0x40, 0x80}); // OSFP, CMIS 4.0, flat
    m.set(9, {0x00});
    m.sword(14, 0).word(16, 0);
    m.set(85, {0x03}); // passive copper
    m.set(128, {0x19});
    m.text(148, 16, "OSFP-800G-CU2M");
    m.set(200, {0x00, 0x00, 0x42, 0x23, 6, 9}); // class 1; 2 x 1 m; no connector; 6, 9 dB
    m.set(212, {0x0A});
    return m;
}

inline Image &seal_cmis(Image &m)
{
    return m.check(128, 221, 222);
}

// Upper half of page 01h: SMF 2 km, 1311 nm +/- 6.5 nm, temperature and
// Vcc monitors, TX bias/power and RX power monitors with bias times two.
inline Image cmis_page01()
{
    Image p(128);
    p.set(132 - 128, {0x42}); // multiplier 1 km, base 2
    p.word(138 - 128, 1311 * 20).word(140 - 128, 6500 / 5);
    p.set(159 - 128, {0x03, 0x07 | (0x01 << 3)});
    return p.check(130 - 128, 254 - 128, 255 - 128);
}

// Upper half of page 02h: temperature (128), Vcc (136), TX power (176),
// TX bias (184), RX power (192).
inline Image cmis_page02()
{
    Image p(128);
    p.sword(0, temperature_count(80)).sword(2, temperature_count(-10));
    p.sword(4, temperature_count(75)).sword(6, temperature_count(-5));
    p.word(8, vcc_count(3.6)).word(10, vcc_count(3.0));
    p.word(12, vcc_count(3.5)).word(14, vcc_count(3.1));
    p.word(48, power_count(4.0)).word(50, power_count(0.5));
    p.word(52, power_count(3.5)).word(54, power_count(0.6));
    p.word(56, 5000).word(58, 1000).word(60, 4500).word(62, 1500); // x2 x 2 uA
    p.word(64, power_count(4.0)).word(66, power_count(0.1));
    p.word(68, power_count(3.5)).word(70, power_count(0.2));
    return p.check(0, 126, 127);
}

// The decoder's call with the pages a test has.
struct Pages {
    std::optional<std::vector<uint8_t>> a2, threshold, page01;
};
inline vexa::optics::Module decode(const Image &lower, const Pages &p = {})
{
    vexa::optics::Memory m;
    m.lower = lower.bytes;
    if (p.a2)
        m.diagnostics = std::span<const uint8_t>(*p.a2);
    if (p.threshold)
        m.threshold_page = std::span<const uint8_t>(*p.threshold);
    if (p.page01)
        m.page01 = std::span<const uint8_t>(*p.page01);
    return vexa::optics::decode(m);
}

// A table case's name as the test's name.
template <class Case> std::string case_name(const testing::TestParamInfo<Case> &p)
{
    return p.param.name;
}

// The document as text, as nlohmann serialises it.
inline std::string json_of(const vexa::optics::Module &m)
{
    return vexa::optics::to_json(m).dump(2);
}

} // namespace optics_test
