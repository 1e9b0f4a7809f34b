// EEPROM images: ONIE TlvInfo, fixed FRU layout, SFF-8472, SFF-8636 and CMIS module memories.
#include "sim/images.hpp"

#include <algorithm>
#include <cstring>

namespace vexa::sim::images
{

uint32_t crc32(const uint8_t *data, std::size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

Tlv tlv_text(uint8_t type, const std::string &text)
{
    return Tlv{type, std::vector<uint8_t>(text.begin(), text.end())};
}

std::vector<uint8_t> tlvinfo(const std::vector<Tlv> &records, std::size_t size)
{
    std::vector<uint8_t> out = {'T', 'l', 'v', 'I', 'n', 'f', 'o', 0, 0x01, 0, 0};
    for (const auto &r : records) {
        out.push_back(r.type);
        out.push_back(static_cast<uint8_t>(std::min<std::size_t>(r.value.size(), 255)));
        out.insert(out.end(), r.value.begin(),
                   r.value.begin() + static_cast<long>(std::min<std::size_t>(r.value.size(), 255)));
    }
    std::size_t total = out.size() - 11 + 6;
    out[9] = static_cast<uint8_t>(total >> 8);
    out[10] = static_cast<uint8_t>(total);
    out.push_back(0xFE);
    out.push_back(4);
    uint32_t crc = crc32(out.data(), out.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(crc >> shift));
    if (out.size() < size)
        out.resize(size, 0xFF);
    return out;
}

std::vector<uint8_t> system_eeprom(const std::string &platform, const std::string &product,
                                   const std::string &serial)
{
    return tlvinfo({
        tlv_text(0x21, product),
        tlv_text(0x22, product + "-F-AC"),
        tlv_text(0x23, serial),
        Tlv{0x24, {0x00, 0x1B, 0x21, 0x7A, 0x30, 0x00}},
        tlv_text(0x25, "06/14/2026 09:30:00"),
        Tlv{0x26, {0x02}},
        tlv_text(0x27, "R01"),
        tlv_text(0x28, platform),
        tlv_text(0x29, "2021.11"),
        Tlv{0x2A, {0x00, 0x80}},
        tlv_text(0x2B, "Tarn Networks"),
        tlv_text(0x2C, "CN"),
        tlv_text(0x2D, "Tarn"),
        tlv_text(0x2E, "1.4.2"),
        tlv_text(0x2F, "7XK2M1Q"),
    });
}

namespace
{

void put_text(std::vector<uint8_t> &image, std::size_t offset, std::size_t length,
              const std::string &text, uint8_t pad)
{
    for (std::size_t i = 0; i < length; ++i)
        image[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : pad;
}

} // namespace

std::vector<uint8_t> fru_fixed(const FruFixed &f)
{
    std::vector<uint8_t> image(256, 0xFF);
    // Manufacturing block from 64, unit block from 128, each behind a 6-byte header.
    const uint8_t mfg_header[6] = {0x01, 0x00, 0x40, 0x00, 0x00, 0x00};
    std::memcpy(&image[64], mfg_header, sizeof mfg_header);
    const uint8_t unit_header[6] = {0x02, 0x00, 0x20, 0x00, 0x00, 0x00};
    std::memcpy(&image[128], unit_header, sizeof unit_header);
    put_text(image, 70, 2, f.country, ' ');
    put_text(image, 72, 6, f.vendor_pn, ' ');
    put_text(image, 78, 5, f.mfg_id, ' ');
    std::memcpy(&image[83], f.date_code, 3);
    put_text(image, 86, 4, f.sequence, '0');
    put_text(image, 90, 3, f.ppid_rev, ' ');
    put_text(image, 93, 7, f.service_tag, ' ');
    put_text(image, 100, 10, f.part_number, ' ');
    put_text(image, 110, 3, f.part_number_rev, ' ');
    std::memcpy(&image[113], f.mfg_test, 2);
    std::memcpy(&image[134], f.unit, 4);
    return image;
}

namespace
{

std::vector<uint8_t> fru_tlv(const char *kind, const std::string &part_number,
                             const std::string &serial, int type, int max_rpm, int fans)
{
    std::string ext = "581-" + std::string(kind) + "-" + std::to_string(type) + "-MAXRPM-" +
                      std::to_string(max_rpm) + "-FANS-" + std::to_string(fans) + "-FF";
    return tlvinfo({tlv_text(0x22, part_number), tlv_text(0x23, serial), tlv_text(0xFD, ext)});
}

uint8_t checksum(const std::vector<uint8_t> &m, std::size_t from, std::size_t to)
{
    unsigned sum = 0;
    for (std::size_t i = from; i <= to; ++i)
        sum += m[i];
    return static_cast<uint8_t>(sum);
}

void put_be16(std::vector<uint8_t> &m, std::size_t offset, unsigned value)
{
    m[offset] = static_cast<uint8_t>(value >> 8);
    m[offset + 1] = static_cast<uint8_t>(value);
}

// Where a layout keeps the vendor name (16 bytes), the vendor's OUI, the
// part number (16) and the revision.
struct VendorFields {
    std::size_t vendor, oui, part, revision, revision_size;
};
constexpr VendorFields sff8472_vendor{20, 37, 40, 56, 4}, sff8636_vendor{148, 165, 168, 184, 2},
    cmis_vendor{129, 145, 148, 164, 2};

// The identity's texts, blank padded, and the OUI 00:90:65.
void put_vendor(std::vector<uint8_t> &m, const VendorFields &at, const ModuleIdentity &id)
{
    put_text(m, at.vendor, 16, id.vendor, ' ');
    m[at.oui] = 0x00;
    m[at.oui + 1] = 0x90;
    m[at.oui + 2] = 0x65;
    put_text(m, at.part, 16, id.part_number, ' ');
    put_text(m, at.revision, at.revision_size, id.revision, ' ');
}

unsigned temperature_word(int millidegrees)
{
    // Signed 1/256 degree.
    return static_cast<uint16_t>(static_cast<int16_t>(millidegrees * 256 / 1000));
}

} // namespace

std::vector<uint8_t> fru_tlv_fan_tray(const std::string &part_number, const std::string &serial,
                                      int type, int max_rpm, int fans)
{
    return fru_tlv("FANTRAY", part_number, serial, type, max_rpm, fans);
}

std::vector<uint8_t> fru_tlv_psu(const std::string &part_number, const std::string &serial,
                                 int type, int max_rpm, int fans)
{
    return fru_tlv("PSU", part_number, serial, type, max_rpm, fans);
}

std::vector<uint8_t> sff8472_a0(const ModuleIdentity &id, bool externally_calibrated)
{
    std::vector<uint8_t> m(256, 0x00);
    m[0] = 0x03;  // SFP/SFP+
    m[1] = 0x04;  // extended identifier: defined by two-wire ID
    m[2] = 0x07;  // LC connector
    m[3] = 0x10;  // 10GBASE-SR
    m[11] = 0x06; // 64B/66B
    m[12] = 0x67; // 10.3 Gb/s
    m[16] = 0x08; // 80 m on OM2
    m[17] = 0x03;
    put_vendor(m, sff8472_vendor, id);
    put_be16(m, 60, 850); // wavelength in nm
    m[63] = checksum(m, 0, 62);
    m[65] = 0x1A; // TX_DISABLE, TX_FAULT, LOS implemented
    put_text(m, 68, 16, id.serial, ' ');
    put_text(m, 84, 8, "260614  ", ' ');
    // Digital diagnostics, internally (bit 5) or externally (bit 4)
    // calibrated, average power.
    m[92] = externally_calibrated ? 0x58 : 0x68;
    m[93] = 0xF0; // alarm/warning flags, soft TX_DISABLE, soft TX_FAULT, soft RX_LOS
    m[94] = 0x08; // SFF-8472 rev 12.3
    m[95] = checksum(m, 64, 94);
    return m;
}

std::vector<uint8_t> sff8472_a2(int temperature_millidegrees)
{
    std::vector<uint8_t> m(256, 0x00);
    // Thresholds (alarm high, alarm low, warning high, warning low).
    put_be16(m, 0, temperature_word(78000));
    put_be16(m, 2, temperature_word(-13000));
    put_be16(m, 4, temperature_word(73000));
    put_be16(m, 6, temperature_word(-8000));
    put_be16(m, 8, 36000); // Vcc 3.6 V in 100 uV
    put_be16(m, 10, 30000);
    put_be16(m, 12, 35000);
    put_be16(m, 14, 31000);
    put_be16(m, 16, 6000); // bias 12 mA in 2 uA
    put_be16(m, 18, 1000);
    put_be16(m, 20, 5500);
    put_be16(m, 22, 1500);
    put_be16(m, 24, 10000); // TX power 1 mW in 0.1 uW
    put_be16(m, 26, 1000);
    put_be16(m, 28, 8000);
    put_be16(m, 30, 1500);
    put_be16(m, 32, 10000); // RX power
    put_be16(m, 34, 100);
    put_be16(m, 36, 8000);
    put_be16(m, 38, 200);
    // External calibration constants: slopes 1.0, offsets 0 (unused when internal).
    m[76] = 0x01;
    m[80] = 0x01;
    m[84] = 0x01;
    m[95] = checksum(m, 0, 94);
    put_be16(m, 96, temperature_word(temperature_millidegrees));
    put_be16(m, 98, 33000); // 3.3 V
    put_be16(m, 100, 3000); // 6 mA
    put_be16(m, 102, 5500); // 0.55 mW
    put_be16(m, 104, 4800); // 0.48 mW
    m[110] = 0x00;          // status/control: TX enabled, no fault, no LOS
    return m;
}

std::vector<uint8_t> sff8636(const ModuleIdentity &id, int temperature_millidegrees,
                             bool flat_memory)
{
    std::vector<uint8_t> m(256, 0x00);
    m[0] = 0x11;                      // QSFP28
    m[1] = 0x07;                      // SFF-8636 rev 2.7
    m[2] = flat_memory ? 0x04 : 0x00; // data ready; bit 2 flat memory
    put_be16(m, 22, temperature_word(temperature_millidegrees));
    put_be16(m, 26, 33000);
    for (int lane = 0; lane < 4; ++lane) {
        put_be16(m, 34 + 2 * lane, 5200); // RX power
        put_be16(m, 42 + 2 * lane, 3300); // TX bias
        put_be16(m, 50 + 2 * lane, 5600); // TX power
    }
    m[86] = 0x00;  // TX disable, lanes 1..4
    m[93] = 0x00;  // power control
    m[127] = 0x00; // page select
    m[128] = 0x11;
    m[129] = 0xCC; // power class
    m[130] = 0x07; // LC
    m[131] = 0x80; // 100G extended compliance
    m[140] = 0x67;
    put_vendor(m, sff8636_vendor, id);
    put_be16(m, 186, 850 * 20); // wavelength in 0.05 nm
    m[191] = checksum(m, 128, 190);
    put_text(m, 196, 16, id.serial, ' ');
    put_text(m, 212, 8, "260614  ", ' ');
    m[220] = 0x3C; // temperature, Vcc, average RX power and TX power monitored
    m[223] = checksum(m, 192, 222);
    return m;
}

namespace
{

// Four threshold words at `at`: high alarm, low alarm, high warning, low
// warning, in the measurand's raw units.
void put_limits(std::vector<uint8_t> &m, std::size_t at, std::initializer_list<int> words)
{
    for (int w : words) {
        put_be16(m, at, static_cast<uint16_t>(w));
        at += 2;
    }
}

int celsius_count(int celsius)
{
    return celsius * 256;
}

} // namespace

std::vector<uint8_t> sff8472_a2_external(int raw_temperature_millidegrees)
{
    std::vector<uint8_t> m = sff8472_a2(raw_temperature_millidegrees);
    std::fill(m.begin() + 56, m.begin() + 92, 0);
    // Rx_PWR(1) = 2.0f (0x40000000) at bytes 68-71; Rx_PWR(4..2, 0) are 0.
    m[68] = 0x40;
    put_be16(m, 76, 0x0200);                       // TX bias slope 2.0 in 8.8 fixed point, offset 0
    put_be16(m, 80, 0x0080);                       // TX power slope 0.5, offset 0
    put_be16(m, 84, 0x0100);                       // temperature slope 1.0
    put_be16(m, 86, static_cast<uint16_t>(-1280)); // offset -5 °C
    put_be16(m, 88, 0x0100);                       // Vcc slope 1.0
    put_be16(m, 90, static_cast<uint16_t>(-100));  // offset -10 mV
    m[95] = checksum(m, 0, 94);
    return m;
}

std::vector<uint8_t> sff8636_page03()
{
    // Bytes 128-255 of page 03h: temperature at 128, Vcc at 144, RX power at
    // 176, TX bias at 184, TX power at 192.
    std::vector<uint8_t> p(128, 0x00);
    put_limits(p, 0, {celsius_count(75), celsius_count(-5), celsius_count(70), 0});
    put_limits(p, 16, {36000, 30000, 35000, 31000});
    put_limits(p, 48, {20000, 500, 16000, 1000}); // 0.1 uW
    put_limits(p, 56, {6000, 1000, 5000, 1500});  // 2 uA
    put_limits(p, 64, {20000, 1000, 16000, 2000});
    return p;
}

std::vector<uint8_t> cmis(const ModuleIdentity &id, int temperature_millidegrees, bool flat_memory)
{
    std::vector<uint8_t> m(256, 0x00);
    m[0] = 0x1E;                      // QSFP+ or later with CMIS
    m[1] = 0x50;                      // CMIS 5.0
    m[2] = flat_memory ? 0x80 : 0x00; // bit 7 flat memory
    m[3] = 0x03 << 1;                 // ModuleReady
    if (!flat_memory) {
        put_be16(m, 14, temperature_word(temperature_millidegrees));
        put_be16(m, 16, 33000);
    }
    m[85] = flat_memory ? 0x03 : 0x02; // passive copper, or single-mode fibre
    // One application: host interface 0x11, media interface 0x01, four host
    // and four media lanes, lane 1; 0xFF ends the list.
    const uint8_t application[] = {0x11, 0x01, 0x44, 0x01, 0xFF};
    std::copy(std::begin(application), std::end(application), m.begin() + 86);
    m[128] = 0x1E;
    put_vendor(m, cmis_vendor, id);
    put_text(m, 166, 16, id.serial, ' ');
    put_text(m, 182, 8, "260614  ", ' ');
    if (flat_memory) {
        m[202] = 0x42; // cable length: multiplier 1 m, base 2
        m[203] = 0x23; // no separable connector
        m[204] = 6;    // attenuation at 5 GHz, dB
        m[205] = 9;    // at 7 GHz
        m[212] = 0x0A; // copper cable, unequalized
    } else {
        m[200] = 0x60; // power class 4
        m[201] = 40;   // 10 W in 0.25 W
        m[203] = 0x07; // LC
        m[212] = 0x04; // 1310 nm DFB
    }
    m[222] = checksum(m, 128, 221);
    return m;
}

std::vector<uint8_t> cmis_page01()
{
    std::vector<uint8_t> p(128, 0x00);
    p[132 - 128] = 0x4A;               // SMF: multiplier 1 km, base 10
    put_be16(p, 138 - 128, 1310 * 20); // nominal wavelength in 0.05 nm
    put_be16(p, 140 - 128, 6500 / 5);  // tolerance in 0.005 nm
    p[159 - 128] = 0x03;               // temperature and Vcc monitors
    p[160 - 128] = 0x07;               // TX bias, TX power, RX power; bias x1
    p[255 - 128] = checksum(p, 130 - 128, 254 - 128);
    return p;
}

std::vector<uint8_t> cmis_page02()
{
    // Bytes 128-255 of page 02h: temperature at 128, Vcc at 136, TX power at
    // 176, TX bias at 184, RX power at 192.
    std::vector<uint8_t> p(128, 0x00);
    put_limits(p, 0, {celsius_count(80), celsius_count(-10), celsius_count(75), celsius_count(-5)});
    put_limits(p, 8, {36000, 30000, 35000, 31000});
    put_limits(p, 48, {20000, 2000, 16000, 3000});
    put_limits(p, 56, {7500, 1000, 6000, 2000});
    put_limits(p, 64, {20000, 500, 16000, 1000});
    p[255 - 128] = checksum(p, 0, 254 - 128);
    return p;
}

bool is_sfp(ModuleKind kind)
{
    return kind == ModuleKind::sfp || kind == ModuleKind::sfp_external;
}

ModuleImages module_images(ModuleKind kind, const ModuleIdentity &id)
{
    switch (kind) {
    case ModuleKind::sfp:
        return {sff8472_a0(id), sff8472_a2(), {}};
    case ModuleKind::sfp_external:
        return {sff8472_a0(id, true), sff8472_a2_external(), {}};
    case ModuleKind::qsfp:
        return {sff8636(id), {}, {{3, sff8636_page03()}}};
    case ModuleKind::qsfp_flat:
        return {sff8636(id, 38000, true), {}, {}};
    case ModuleKind::cmis:
        return {cmis(id), {}, {{1, cmis_page01()}, {2, cmis_page02()}}};
    case ModuleKind::cmis_flat:
        return {cmis(id, 0, true), {}, {}};
    }
    return {};
}

} // namespace vexa::sim::images
