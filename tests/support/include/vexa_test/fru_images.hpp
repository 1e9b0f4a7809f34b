// FRU EEPROM images for the tests, laid out by the offsets of the fixed
// FRU layout (bytes 70..137 of 256) or built as TlvInfo with the
// simulator's image builder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/images.hpp"

namespace vexa_test
{

// A fixed-layout image: every byte fill, then the texts at their offsets
// (each cut to its length) and the unit bytes 134..137.
struct FixedFru {
    std::string country = "US";          // 70, 2
    std::string vendor_pn = "0K2J8R";    // 72, 6
    std::string mfg_id = "DEL01";        // 78, 5
    uint8_t date_code[3] = {1, 2, 3};    // 83, 3
    std::string sequence = "9876";       // 86, 4
    std::string ppid_rev = "X01";        // 90, 3
    std::string service_tag = "SVC7788"; // 93, 7
    std::string part_number = "FAN-A1234Z";
    std::string part_number_rev = "R07";  // 110, 3
    uint8_t mfg_test[2] = {0xAB, 0xCD};   // 113, 2
    uint8_t unit[4] = {2, 1, 0x11, 0x22}; // 134..137
    uint8_t fill = 0x00;

    std::vector<uint8_t> image() const
    {
        std::vector<uint8_t> img(256, fill);
        put(img, 70, 2, country);
        put(img, 72, 6, vendor_pn);
        put(img, 78, 5, mfg_id);
        for (int i = 0; i < 3; ++i)
            img[83 + static_cast<std::size_t>(i)] = date_code[i];
        put(img, 86, 4, sequence);
        put(img, 90, 3, ppid_rev);
        put(img, 93, 7, service_tag);
        put(img, 100, 10, part_number);
        put(img, 110, 3, part_number_rev);
        img[113] = mfg_test[0];
        img[114] = mfg_test[1];
        for (int i = 0; i < 4; ++i)
            img[134 + static_cast<std::size_t>(i)] = unit[i];
        return img;
    }

  private:
    static void put(std::vector<uint8_t> &img, std::size_t offset, std::size_t length,
                    const std::string &text)
    {
        for (std::size_t i = 0; i < length && i < text.size(); ++i)
            img[offset + i] = static_cast<uint8_t>(text[i]);
    }
};

// A TlvInfo FRU: part number, serial number and vendor extensions.
inline std::vector<uint8_t> tlv_fru(const std::string &part_number, const std::string &serial,
                                    const std::vector<std::string> &extensions)
{
    using vexa::sim::images::tlv_text;
    std::vector<vexa::sim::images::Tlv> records;
    if (!part_number.empty())
        records.push_back(tlv_text(0x22, part_number));
    if (!serial.empty())
        records.push_back(tlv_text(0x23, serial));
    for (const std::string &e : extensions)
        records.push_back(tlv_text(0xFD, e));
    return vexa::sim::images::tlvinfo(records, 256);
}

} // namespace vexa_test
