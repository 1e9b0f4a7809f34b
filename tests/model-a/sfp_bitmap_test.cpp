// Model-A port bitmaps and the presence of one port, on the virtual chassis:
// which bits come back, and exactly which CPLD registers were read in which
// order.
#include "sfp_support.hpp"

#include <cerrno>

namespace sfp_test
{
namespace
{

// Presence: master register 12, slave registers 7 and 6 (ports 32..53), then
// slave registers 5, 4, 3, 2 (ports 0..31).
const std::vector<std::string> presence_reads = {rd(master, 12), rd(slave, 7), rd(slave, 6),
                                                 rd(slave, 5),   rd(slave, 4), rd(slave, 3),
                                                 rd(slave, 2)};
// RX loss: slave registers 19 and 18 (ports 32..47), then 17, 16, 15, 14.
const std::vector<std::string> rx_los_reads = {rd(slave, 19), rd(slave, 18), rd(slave, 17),
                                               rd(slave, 16), rd(slave, 15), rd(slave, 14)};

using SfpBitmapTest = SfpTest;

TEST_F(SfpBitmapTest, PortBitmapSetsPortsZeroToFiftyThreeAndKeepsOtherBits)
{
    Bitmap map(64);
    hux_bitmap_set(map.get(), 60);
    chassis->clear_transactions();
    EXPECT_EQ(vexa_sfpi_bitmap_get(map.get()), ST_OK);
    std::set<int> expected = range(0, 53);
    expected.insert(60);
    EXPECT_EQ(map.bits(), expected);
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(SfpBitmapTest, PresenceOfTheDefaultChassisInSevenReads)
{
    Bitmap map(ports);
    chassis->clear_transactions();
    EXPECT_EQ(vexa_sfpi_presence_bitmap_get(map.get()), ST_OK);
    EXPECT_EQ(map.bits(), default_modules);
    EXPECT_EQ(bus_log(), presence_reads);
}

// Cages chosen at the ends of every CPLD register's range and of the QSFP
// register; each set is checked against the bitmap and against the presence
// of every single port.
struct PlugCase {
    const char *name;
    std::set<int> plugged;
    friend void PrintTo(const PlugCase &row, std::ostream *os) { *os << row.name; }
};

class SfpPresenceCases : public SfpTest, public ::testing::WithParamInterface<PlugCase>
{
};

TEST_P(SfpPresenceCases, BitmapAndSinglePortsFollowTheCages)
{
    plug_only(GetParam().plugged);
    Bitmap map(ports);
    map.fill(0xFFFFFFFFu); // stale bits, 54..63 included, must all be replaced
    EXPECT_EQ(vexa_sfpi_presence_bitmap_get(map.get()), ST_OK);
    EXPECT_EQ(map.bits(), GetParam().plugged);
    EXPECT_EQ(bus_log(), presence_reads);

    for (int p = 0; p < ports; ++p) {
        chassis->clear_transactions();
        EXPECT_EQ(vexa_sfpi_is_present(p), GetParam().plugged.count(p) ? 1 : 0) << "port " << p;
        // One read: slave register 2 + port/8, or master register 12.
        std::vector<std::string> one = {is_qsfp(p) ? rd(master, qsfp_absent_reg)
                                                   : rd(slave, sfp_absent_base + p / 8)};
        EXPECT_EQ(bus_log(), one) << "port " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cages, SfpPresenceCases,
    ::testing::Values(PlugCase{"empty", {}}, PlugCase{"first", {0}}, PlugCase{"last", {53}},
                      PlugCase{"last_sfp", {47}}, PlugCase{"first_qsfp", {48}},
                      PlugCase{"register_ends", {7, 8, 15, 16, 23, 24, 31, 32, 39, 40}},
                      PlugCase{"word_ends", {31, 32, 52, 53}}, PlugCase{"all_qsfp", range(48, 53)},
                      PlugCase{"all", range(0, 53)}),
    CaseName());

TEST_F(SfpBitmapTest, PresenceIgnoresTheQsfpRegisterBitsOfNoPort)
{
    // Every QSFP present, and bits 6 and 7 of master register 12 clear as
    // well: they must not show up as ports 54 and 55.
    chassis->master_cpld().set(qsfp_absent_reg, 0x00);
    chassis->clear_transactions();
    Bitmap map(64);
    EXPECT_EQ(vexa_sfpi_presence_bitmap_get(map.get()), ST_OK);
    std::set<int> expected = {0, 1, 2, 3, 8, 17, 30, 46, 47};
    for (int p = 48; p <= 53; ++p)
        expected.insert(p);
    EXPECT_EQ(map.bits(), expected);
}

TEST_F(SfpBitmapTest, RxLossFollowsEmptyAndLosingCagesInSixReads)
{
    // An empty cage reads loss of signal; so does a plugged module whose
    // receiver lost its signal (port 17), in the slave's RX-loss register.
    chassis->set_module(30, vexa::sim::UnitState::failed);
    uint8_t group2 = chassis->slave_cpld().get(16); // ports 16..23
    chassis->slave_cpld().set(16, static_cast<uint8_t>(group2 | 0x02));
    chassis->clear_transactions();

    Bitmap map(ports);
    map.fill(0xFFFFFFFFu);
    EXPECT_EQ(vexa_sfpi_rx_los_bitmap_get(map.get()), ST_OK);
    std::set<int> expected;
    for (int p = 0; p < 48; ++p)
        if (!default_modules.count(p) || p == 17 || p == 30)
            expected.insert(p);
    EXPECT_EQ(map.bits(), expected); // the QSFP ports and bits 48..63 read 0
    EXPECT_EQ(bus_log(), rx_los_reads);
}

TEST_F(SfpBitmapTest, RxLossAtTheRegisterEnds)
{
    plug_only(range(0, 47));             // every SFP+ receiver has signal
    chassis->slave_cpld().set(14, 0x01); // port 0
    chassis->slave_cpld().set(17, 0x81); // ports 24 and 31
    chassis->slave_cpld().set(18, 0x01); // port 32
    chassis->slave_cpld().set(19, 0x80); // port 47
    chassis->clear_transactions();
    Bitmap map(ports);
    EXPECT_EQ(vexa_sfpi_rx_los_bitmap_get(map.get()), ST_OK);
    EXPECT_EQ(map.bits(), (std::set<int>{0, 24, 31, 32, 47}));
    EXPECT_EQ(map.words(), (std::vector<uint32_t>{0x81000001u, 0x00008001u}));
}

// A CPLD read that fails ends the call with ST_INTERNAL at that read; the
// caller's bitmap keeps what it held.
struct ReadFailure {
    const char *name;
    bool presence; // presence bitmap, else RX-loss bitmap
    int address;   // CPLD whose read fails
    unsigned nth;  // its n-th read in the call
    size_t reads;  // reads made, the failed one included
    friend void PrintTo(const ReadFailure &row, std::ostream *os) { *os << row.name; }
};

class SfpBitmapReadFailure : public SfpTest, public ::testing::WithParamInterface<ReadFailure>
{
};

TEST_P(SfpBitmapReadFailure, EndsWithInternalErrorAndLeavesTheBitmap)
{
    const ReadFailure &f = GetParam();
    chassis->fail_transaction(cpld_bus, static_cast<uint16_t>(f.address), f.nth, EIO);
    Bitmap map(ports);
    map.fill(0x5A5A5A5Au);
    int rc = f.presence ? vexa_sfpi_presence_bitmap_get(map.get())
                        : vexa_sfpi_rx_los_bitmap_get(map.get());
    EXPECT_EQ(rc, ST_INTERNAL);
    EXPECT_EQ(map.words(), (std::vector<uint32_t>{0x5A5A5A5Au, 0x5A5A5A5Au}));
    auto log = bus_log();
    ASSERT_EQ(log.size(), f.reads);
    const auto &all = f.presence ? presence_reads : rx_los_reads;
    for (size_t i = 0; i + 1 < f.reads; ++i)
        EXPECT_EQ(log[i], all[i]);
    EXPECT_EQ(log.back(), all[f.reads - 1] + " failed");
}

INSTANTIATE_TEST_SUITE_P(Reads, SfpBitmapReadFailure,
                         ::testing::Values(ReadFailure{"presence_master", true, master, 1, 1},
                                           ReadFailure{"presence_low_word", true, slave, 3, 4},
                                           ReadFailure{"presence_last", true, slave, 6, 7},
                                           ReadFailure{"rx_los_first", false, slave, 1, 1},
                                           ReadFailure{"rx_los_low_word", false, slave, 3, 3},
                                           ReadFailure{"rx_los_last", false, slave, 6, 6}),
                         CaseName());

TEST_F(SfpBitmapTest, BitmapsTooSmallForThePortsAreRefusedUntouched)
{
    using Fn = int (*)(hux_bitmap *);
    for (Fn fn : {Fn(vexa_sfpi_bitmap_get), Fn(vexa_sfpi_presence_bitmap_get),
                  Fn(vexa_sfpi_rx_los_bitmap_get)}) {
        EXPECT_EQ(fn(nullptr), ST_BAD_PARAM);
        for (int bits : {1, 32, 48, 53}) {
            Bitmap map(bits);
            map.fill(0xA5A5A5A5u);
            std::vector<uint32_t> before = map.words();
            EXPECT_EQ(fn(map.get()), ST_BAD_PARAM) << bits << " bits";
            EXPECT_EQ(map.words(), before) << bits << " bits";
        }
        // A header whose word count claims more than its words hold is not
        // trusted either way: no words, no write.
        hux_bitmap no_words{2, nullptr, 63, 0};
        EXPECT_EQ(fn(&no_words), ST_BAD_PARAM);
    }
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(SfpBitmapTest, PresenceOfABadPortReadsNoRegister)
{
    for (int port : {54, -1, 100, 1 << 30}) {
        EXPECT_EQ(vexa_sfpi_is_present(port), ST_BAD_PARAM) << port;
    }
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(SfpBitmapTest, PresenceReadFailureIsInternal)
{
    chassis->fail_transaction(cpld_bus, slave, 1, EIO);
    EXPECT_EQ(vexa_sfpi_is_present(9), ST_INTERNAL);
    chassis->fail_transaction(cpld_bus, master, 1, ENXIO);
    EXPECT_EQ(vexa_sfpi_is_present(50), ST_INTERNAL);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{rd(slave, 3) + " failed", rd(master, 12) + " failed"}));
}

} // namespace
} // namespace sfp_test
