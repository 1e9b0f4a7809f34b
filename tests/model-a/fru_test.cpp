// Model A's FRU record filled from the fixed layout, field by field. What
// the FRU code does with images, files and the supplies' EEPROMs is one
// table of cases run against every model's driver library
// (tests/tarn/fru_test.cpp).
#include <cstring>

#include "support.hpp"
#include "vexa_test/fru_images.hpp"
#include "vexa/fru.h"
#include "vexa/status.h"
#include "x86_64_tarn_m71_q5/fru.h"

using namespace model_a_test;
using vexa_test::FixedFru;

namespace
{

// The image in a buffer of exactly 256 bytes of its own, so that the
// address sanitizer sees any read past it.
struct Image {
    explicit Image(const std::vector<uint8_t> &bytes) : data(bytes) { data.resize(256); }
    const uint8_t *get() const { return data.data(); }
    std::vector<uint8_t> data;
};

fru_fan_info parse_fan(const std::vector<uint8_t> &bytes, int expected = ST_OK)
{
    fru_fan_info info;
    std::memset(&info, 0x5A, sizeof(info));
    Image img(bytes);
    EXPECT_EQ(fru_fan_parse(img.get(), &info), expected);
    return info;
}

TEST(FruFixedLayout, FanTrayFields)
{
    const fru_fan_info info = parse_fan(FixedFru{}.image());
    EXPECT_EQ(text(info.mfg.serial), "US0K2J8RDEL01\x01\x02\x03"
                                     "9876");
    EXPECT_EQ(text(info.mfg.country), "US");
    EXPECT_EQ(text(info.mfg.vendor_pn), "0K2J8R");
    EXPECT_EQ(text(info.mfg.mfg_id), "DEL01");
    EXPECT_EQ(Bytes(info.mfg.date_code, info.mfg.date_code + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(text(info.mfg.ppid_rev), "X01");
    EXPECT_EQ(text(info.mfg.service_tag), "SVC7788");
    EXPECT_EQ(text(info.mfg.part_number), "FAN-A1234Z");
    EXPECT_EQ(text(info.mfg.part_number_rev), "R07");
    EXPECT_EQ(Bytes(info.mfg.mfg_test, info.mfg.mfg_test + 2), (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(info.num_fans, 2);
    EXPECT_EQ(info.fan_type, 1);
    EXPECT_EQ(Bytes(info.fab, info.fab + 2), (Bytes{0x11, 0x22}));
}

} // namespace
