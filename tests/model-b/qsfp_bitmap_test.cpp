// Model-B port bitmap, presence bitmap and presence of one port, on the
// virtual chassis: the presence bitmap numbers the cages with the pairwise
// swap 0-1, 2-3, ..., which the core undoes through the port map; the bits
// that come back, and exactly which CPLD registers were read in which order.
#include "qsfp_support.hpp"

#include <cerrno>
#include <climits>

namespace qsfp_test
{
namespace
{

// Presence: master registers 15 and 14 (ports 16..31), then slave
// registers 5 and 4 (ports 0..15).
const std::vector<std::string> presence_reads = {rd(master, 15), rd(master, 14), rd(slave, 5),
                                                 rd(slave, 4)};

std::set<int> swapped(const std::set<int> &cages)
{
    std::set<int> bits;
    for (int p : cages)
        bits.insert(partner(p));
    return bits;
}

using QsfpBitmapTest = QsfpTest;

TEST_F(QsfpBitmapTest, PortBitmapSetsPortsZeroToThirtyOneAndKeepsOtherBits)
{
    Bitmap map(64);
    map.set(40);
    map.set(63);
    EXPECT_EQ(vexa_sfpi_bitmap_get(map.get()), ST_OK);
    std::set<int> expected = range(0, 31);
    expected.insert(40);
    expected.insert(63);
    EXPECT_EQ(map.bits(), expected);
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(QsfpBitmapTest, PresenceOfTheDefaultChassisInFourReads)
{
    // Cages 0, 1, 3, 10, 20 and 31 hold a module: bitmap bits 1, 0, 2, 11,
    // 21 and 30.
    Bitmap map(ports);
    EXPECT_EQ(vexa_sfpi_presence_bitmap_get(map.get()), ST_OK);
    EXPECT_EQ(map.bits(), (std::set<int>{0, 1, 2, 11, 21, 30}));
    EXPECT_EQ(bus_log(), presence_reads);
}

TEST_F(QsfpBitmapTest, OneModuleInTheCageOfBitZeroSetsBitmapBitOne)
{
    // Only CPLD bit 0 of slave register 4 clear.
    plug_only({0});
    ASSERT_EQ(reg(slave, 4), 0xFE);
    Bitmap map(ports);
    map.fill(0xFFFFFFFFu);
    EXPECT_EQ(vexa_sfpi_presence_bitmap_get(map.get()), ST_OK);
    EXPECT_EQ(map.bits(), (std::set<int>{1}));
    EXPECT_EQ(vexa_sfpi_is_present(0), 1);
    EXPECT_EQ(vexa_sfpi_is_present(1), 0);
}

// Cages at the ends of every register's range and at the pairs' ends; each
// set is checked against the bitmap, against the presence of every single
// port, and against the core's reading of the bitmap through the port map.
struct PlugCase {
    const char *name;
    std::set<int> plugged;
    friend void PrintTo(const PlugCase &row, std::ostream *os) { *os << row.name; }
};

class QsfpPresenceCases : public QsfpTest, public ::testing::WithParamInterface<PlugCase>
{
};

TEST_P(QsfpPresenceCases, BitmapIsSwappedAndSinglePortsAreNot)
{
    const std::set<int> &plugged = GetParam().plugged;
    plug_only(plugged);
    Bitmap map(64);
    map.fill(0xFFFFFFFFu); // stale bits 0..31 are replaced, bits 32..63 stay
    EXPECT_EQ(vexa_sfpi_presence_bitmap_get(map.get()), ST_OK);
    std::set<int> expected = swapped(plugged);
    for (int b = 32; b < 64; ++b)
        expected.insert(b);
    EXPECT_EQ(map.bits(), expected);
    EXPECT_EQ(bus_log(), presence_reads);

    const std::set<int> bits = map.bits();
    for (int p = 0; p < ports; ++p) {
        chassis->clear_transactions();
        EXPECT_EQ(vexa_sfpi_is_present(p), plugged.count(p) ? 1 : 0) << "port " << p;
        // One read: the presence register of the port's group.
        EXPECT_EQ(bus_log(), presence_read(p)) << "port " << p;
        // Bitmap bit p and per-port number port_map(p) name the same cage.
        int mapped = -1;
        ASSERT_EQ(vexa_sfpi_port_map(p, &mapped), ST_OK);
        EXPECT_EQ(vexa_sfpi_is_present(mapped), bits.count(p) ? 1 : 0) << "bitmap bit " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cages, QsfpPresenceCases,
    ::testing::Values(PlugCase{"empty", {}}, PlugCase{"first", {0}}, PlugCase{"second", {1}},
                      PlugCase{"last", {31}}, PlugCase{"last_but_one", {30}},
                      PlugCase{"both_of_a_pair", {6, 7}},
                      PlugCase{"register_ends", {7, 8, 15, 16, 23, 24}},
                      PlugCase{"cpld_ends", {15, 16}}, PlugCase{"even", {0, 2, 4, 12, 18, 28}},
                      PlugCase{"odd", {1, 3, 9, 17, 25, 29}}, PlugCase{"all", range(0, 31)}),
    CaseName());

TEST_F(QsfpBitmapTest, PortMapSwapsEachPairAndIsItsOwnInverse)
{
    struct Case {
        int port;
        int mapped;
    };
    for (Case k : {Case{0, 1}, Case{1, 0}, Case{6, 7}, Case{7, 6}, Case{14, 15}, Case{15, 14},
                   Case{16, 17}, Case{30, 31}, Case{31, 30}}) {
        int mapped = -1;
        EXPECT_EQ(vexa_sfpi_port_map(k.port, &mapped), ST_OK);
        EXPECT_EQ(mapped, k.mapped) << "port " << k.port;
    }
    for (int p = 0; p < ports; ++p) {
        int once = -1, twice = -1;
        ASSERT_EQ(vexa_sfpi_port_map(p, &once), ST_OK);
        ASSERT_EQ(vexa_sfpi_port_map(once, &twice), ST_OK);
        EXPECT_EQ(twice, p);
        EXPECT_NE(once, p);
    }
    // Numbers outside the ports follow the same rule (an odd number minus 1,
    // an even number plus 1) without overflowing at the ends of int.
    for (Case k : {Case{32, 33}, Case{33, 32}, Case{-1, -2}, Case{-2, -1},
                   Case{INT_MAX, INT_MAX - 1}, Case{INT_MIN, INT_MIN + 1}}) {
        int mapped = 0;
        EXPECT_EQ(vexa_sfpi_port_map(k.port, &mapped), ST_OK);
        EXPECT_EQ(mapped, k.mapped) << "port " << k.port;
    }
    EXPECT_EQ(vexa_sfpi_port_map(3, nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(bus_log().empty());
}

// A CPLD read that fails ends the call with ST_INTERNAL at that read; the
// caller's bitmap keeps what it held.
struct ReadFailure {
    const char *name;
    int address;  // CPLD whose read fails
    unsigned nth; // its n-th read in the call
    size_t reads; // reads made, the failed one included
    friend void PrintTo(const ReadFailure &row, std::ostream *os) { *os << row.name; }
};

class QsfpBitmapReadFailure : public QsfpTest, public ::testing::WithParamInterface<ReadFailure>
{
};

TEST_P(QsfpBitmapReadFailure, EndsWithInternalErrorAndLeavesTheBitmap)
{
    const ReadFailure &f = GetParam();
    chassis->fail_transaction(cpld_bus, static_cast<uint16_t>(f.address), f.nth, EIO);
    Bitmap map(ports);
    map.fill(0x5A5A5A5Au);
    EXPECT_EQ(vexa_sfpi_presence_bitmap_get(map.get()), ST_INTERNAL);
    EXPECT_EQ(map.words(), (std::vector<uint32_t>{0x5A5A5A5Au}));
    std::vector<std::string> expected(presence_reads.begin(),
                                      presence_reads.begin() + static_cast<long>(f.reads));
    expected.back() += " failed";
    EXPECT_EQ(bus_log(), expected);
}

INSTANTIATE_TEST_SUITE_P(Reads, QsfpBitmapReadFailure,
                         ::testing::Values(ReadFailure{"master_25_32", master, 1, 1},
                                           ReadFailure{"master_17_24", master, 2, 2},
                                           ReadFailure{"slave_9_16", slave, 1, 3},
                                           ReadFailure{"slave_1_8", slave, 2, 4}),
                         CaseName());

TEST_F(QsfpBitmapTest, PresenceOfABadPortReadsNoRegister)
{
    for (int port : {32, 33, -1, 100, INT_MAX, INT_MIN}) {
        EXPECT_EQ(vexa_sfpi_is_present(port), ST_INVALID) << port;
    }
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(QsfpBitmapTest, PresenceReadFailureIsInternal)
{
    chassis->fail_transaction(cpld_bus, slave, 1, EIO);
    EXPECT_EQ(vexa_sfpi_is_present(9), ST_INTERNAL);
    chassis->fail_transaction(cpld_bus, master, 1, ENXIO);
    EXPECT_EQ(vexa_sfpi_is_present(31), ST_INTERNAL);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{rd(slave, 5) + " failed", rd(master, 15) + " failed"}));
}

} // namespace
} // namespace qsfp_test
