// The port-bank code that both driver libraries compile from one source,
// one table of cases run against each: the port bitmap covers exactly the
// switch's ports, and a bitmap that cannot hold them all is refused without
// being touched or any register being read.
#include "vexa_test/models.hpp"

#include "vexa/status.h"
#include "vexa_test/bitmap.hpp"

namespace tarn_test
{
namespace
{

using vexa_test::Bitmap;
using PortBankTest = ModelTest;

TEST_P(PortBankTest, PortBitmapSetsEveryPortAndKeepsTheOtherBits)
{
    auto bitmap_get = lib().fn<int (*)(hux_bitmap *)>("vexa_sfpi_bitmap_get");
    ASSERT_NE(bitmap_get, nullptr);
    for (int bits : {model().ports, 64, 100}) {
        Bitmap map(bits);
        map.set(bits - 1);
        EXPECT_EQ(bitmap_get(map.get()), ST_OK) << bits << " bits";
        std::set<int> expected = vexa_test::range(0, model().ports - 1);
        expected.insert(bits - 1);
        EXPECT_EQ(map.bits(), expected) << bits << " bits";
    }
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(PortBankTest, BitmapsTooSmallForThePortsAreRefusedUntouched)
{
    std::vector<std::string> functions = {"vexa_sfpi_bitmap_get", "vexa_sfpi_presence_bitmap_get"};
    if (per_model(GetParam(), true, false)) // model A alone has the RX-loss bitmap
        functions.push_back("vexa_sfpi_rx_los_bitmap_get");
    for (const std::string &name : functions) {
        auto fn = lib().fn<int (*)(hux_bitmap *)>(name);
        ASSERT_NE(fn, nullptr) << name;
        EXPECT_EQ(fn(nullptr), ST_BAD_PARAM) << name;
        for (int bits : {1, 16, 31, model().ports - 1}) {
            Bitmap map(bits);
            map.fill(0xA5A5A5A5u);
            const std::vector<uint32_t> before = map.words();
            EXPECT_EQ(fn(map.get()), ST_BAD_PARAM) << name << ", " << bits << " bits";
            EXPECT_EQ(map.words(), before) << name << ", " << bits << " bits";
        }
        // A header that claims bits without words, or words without bits.
        hux_bitmap no_words{2, nullptr, 63, 0};
        EXPECT_EQ(fn(&no_words), ST_BAD_PARAM) << name;
        uint32_t word = 0xA5A5A5A5u;
        hux_bitmap no_count{0, &word, 63, 0};
        EXPECT_EQ(fn(&no_count), ST_BAD_PARAM) << name;
        EXPECT_EQ(word, 0xA5A5A5A5u);
        // Exactly the ports fits.
        Bitmap exact(model().ports);
        EXPECT_EQ(fn(exact.get()), ST_OK) << name;
    }
    // Only the bitmaps that fit read their registers.
    for (const std::string &line : bus_log())
        EXPECT_EQ(line.find(std::to_string(model().cpld_bus) + "/"), 0u) << line;
    EXPECT_EQ(bus_log().size(), per_model(GetParam(), 7u + 6u, 4u));
}

INSTANTIATE_TEST_SUITE_P(Models, PortBankTest, ::testing::ValuesIn(models()), model_label);

} // namespace
} // namespace tarn_test
