// Power supplies: presence and power-good from master-CPLD register 0x03,
// identity and kind from the FRU EEPROMs on bus 6 (supply 1 at 0x51,
// supply 2 at 0x50).
#include <cerrno>

#include "fru_images.hpp"
#include "support.hpp"
#include "vexa/psui.h"
#include "vexa/status.h"

using namespace model_a_test;

namespace
{

// Reads supply records through the driver on the simulated chassis and compares both the record
// and the bus traffic behind it. The tests pin one path: the number in the id picks the supply,
// register 0x03 gives its status, and only a supply that is present with power good goes on to the
// FRU read, which fills kind, model and serial. The set-up gives supply 1 a fixed-layout FRU and
// supply 2 a TLV one, so both formats are exercised. Transactions pile up on the chassis, so they
// are cleared before a stretch whose traffic is checked.
constexpr oid psu(int n)
{
    return 0x04000000u | static_cast<oid>(n);
}

class PsuTest : public ChassisTest
{
  protected:
    void SetUp() override
    {
        // The base set-up runs first, since the lines after it already use the chassis.
        ChassisTest::SetUp();
        FixedFru one;
        one.part_number = "PS-650AC-F";
        // The first unit byte is the FRU type, and type 1 is reported as PSU_CAPS_KIND_A.
        one.unit[0] = 1;
        chassis->psu_fru(1).set_contents(one.image());
        chassis->psu_fru(2).set_contents(
            tlv_fru("PS-460DC-R", "PS26140002", {"581-PSU-1-MAXRPM-18000-FANS-1-FF"}));
        chassis->clear_transactions();
    }

    // The record is filled with 0xA5 before the call, so a field the driver leaves unset shows up
    // as garbage instead of passing for 0.
    psu_info_record get(int n, int expected = ST_OK)
    {
        psu_info_record info;
        std::memset(&info, 0xA5, sizeof(info));
        EXPECT_EQ(vexa_psui_info_get(psu(n), &info), expected);
        return info;
    }

    // Both supplies have their bits in the same register, so the first bus step is the same for
    // either one.
    static const std::string status_read;
};

const std::string PsuTest::status_read = "2 0x32 byte-data-read 0x03";

// Everything but status, caps, model and serial is the template row.
void expect_template(const psu_info_record &info, int n)
{
    EXPECT_EQ(info.hdr.id, psu(n));
    EXPECT_EQ(text(info.hdr.description), n == 1 ? "PSU-1" : "PSU-2");
    EXPECT_EQ(info.hdr.parent, 0u);
    // The chassis fans have numbers 1 to 6 and the supplies' fans follow: supply 1 gives
    // 0x03000007, supply 2 gives 0x03000008.
    EXPECT_EQ(info.hdr.children[0], 0x03000006u + static_cast<oid>(n)) << "its fan";
    for (int i = 1; i < OID_CHILDREN_MAX; ++i)
        EXPECT_EQ(info.hdr.children[i], 0u);
    for (int32_t w : info.psu_words)
        EXPECT_EQ(w, 0);
}

TEST_F(PsuTest, HealthyChassisReadsBothSuppliesAndTheirFrus)
{
    const psu_info_record one = get(1);
    expect_template(one, 1);
    EXPECT_EQ(one.status, STATUS_PRESENT);
    EXPECT_EQ(one.caps, PSU_CAPS_KIND_A);
    EXPECT_EQ(text(one.model), "PS-650AC-F");
    // Control bytes in the serial are kept as they were read. The literal is split because a hex
    // escape takes in all hex digits after it, so \x03 and 9876 would run together.
    EXPECT_EQ(text(one.serial), "US0K2J8RDEL01\x01\x02\x03"
                                "9876");
    EXPECT_EQ(bus_steps(), std::vector<std::string>{status_read} + eeprom_block_reads(6, 0x51));

    chassis->clear_transactions();
    const psu_info_record two = get(2);
    expect_template(two, 2);
    EXPECT_EQ(two.status, STATUS_PRESENT);
    EXPECT_EQ(two.caps, PSU_CAPS_KIND_A) << "TlvInfo type 1 is FRU type 2";
    EXPECT_EQ(text(two.model), "PS-460DC-R");
    EXPECT_EQ(text(two.serial), "PS26140002");
    EXPECT_EQ(bus_steps(), std::vector<std::string>{status_read} + eeprom_block_reads(6, 0x50));
}

TEST_F(PsuTest, StatusBitsOfRegisterThree)
{
    struct Case {
        uint8_t reg;
        uint32_t status1, status2;
    };
    // Bit 7 set means supply 1 is absent and bit 6 that its power is not good; bits 3 and 2 say
    // the same of supply 2. So 0x40 fails supply 1 alone, and 0x33 sets none of the four.
    const Case cases[] = {
        {0x00, STATUS_PRESENT, STATUS_PRESENT},
        {0xC0, 0, STATUS_PRESENT}, // absent wins over power not good
        {0x40, STATUS_PRESENT | STATUS_FAILED, STATUS_PRESENT},
        {0x04, STATUS_PRESENT, STATUS_PRESENT | STATUS_FAILED},
        {0x08, STATUS_PRESENT, 0},
        {0x33, STATUS_PRESENT, STATUS_PRESENT}, // interrupt and power-on bits are not looked at
        {0xFF, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reg);
        chassis->master_cpld().set(0x03, c.reg);
        for (int n : {1, 2}) {
            chassis->clear_transactions();
            const psu_info_record info = get(n);
            const uint32_t status = n == 1 ? c.status1 : c.status2;
            EXPECT_EQ(info.status, status) << "supply " << n;
            expect_template(info, n);
            // Only a supply present with power good has its FRU read.
            const bool fru = status == STATUS_PRESENT;
            // One status read and eight FRU block reads make 9; without the FRU part the status
            // read stands alone.
            EXPECT_EQ(chassis->transactions().size(), fru ? 9u : 1u);
            if (!fru) {
                EXPECT_EQ(info.caps, 0u);
                EXPECT_EQ(text(info.model), "");
                EXPECT_EQ(text(info.serial), "");
            }
        }
    }
}

TEST_F(PsuTest, SimulatedUnitStates)
{
    // An absent supply is not an error: the call still returns ST_OK, and the status of 0 tells
    // the caller.
    chassis->set_psu(1, UnitState::removed);
    chassis->set_psu(2, UnitState::failed);
    EXPECT_EQ(get(1).status, 0u);
    EXPECT_EQ(get(2).status, STATUS_PRESENT | STATUS_FAILED);
    EXPECT_EQ(bus_steps(), (std::vector<std::string>{status_read, status_read}));
}

TEST_F(PsuTest, UnreadableStatusRegisterMeansBothAbsent)
{
    // Whatever the failure, no supply is reported and no FRU is read.
    struct Case {
        const char *what;
        void (*fault)(vexa::sim::Chassis &);
    };
    const Case cases[] = {
        {"transfer fails (ST_I2C_FAILED)",
         [](vexa::sim::Chassis &c) { c.fail_transaction(2, 0x32, 1, EIO, UINT32_MAX); }},
        {"CPLD not answering", [](vexa::sim::Chassis &c) { c.set_not_answering(2, 0x32); }},
        {"bus missing (ST_MISSING)", [](vexa::sim::Chassis &c) { c.remove_bus(2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fault stays in place for the cases after it, as they all use one chassis, so the order
        // of the rows matters; removing the whole bus comes last.
        c.fault(*chassis);
        chassis->clear_transactions();
        for (int n : {1, 2}) {
            const psu_info_record info = get(n);
            EXPECT_EQ(info.status, 0u) << "supply " << n;
            EXPECT_EQ(info.caps, 0u);
            expect_template(info, n);
        }
        // How many attempts are made on bus 2 is left open; what counts is that bus 6 stays
        // untouched.
        for (const Transaction &t : chassis->transactions())
            EXPECT_NE(t.bus, 6) << "no FRU read";
    }
}

TEST_F(PsuTest, NumbersOutsideTheTableAreInvalidWithoutBusTraffic)
{
    // Number 0 is just below the table, 3 is just above it, and the last id has the largest number
    // that 24 bits can hold.
    for (oid id : {0x04000000u, 0x04000003u, 0x00FFFFFFu}) {
        psu_info_record info;
        std::memset(&info, 0xA5, sizeof(info));
        EXPECT_EQ(vexa_psui_info_get(id, &info), ST_INVALID);
    }
    // This call returns a FRU type and not a status code, so a number outside the table gives 0,
    // the same as a failed read.
    EXPECT_EQ(psu_fru_get(nullptr, 0), 0);
    EXPECT_EQ(psu_fru_get(nullptr, 3), 0);
    EXPECT_TRUE(chassis->transactions().empty());
}

TEST_F(PsuTest, TypeByteIsNotLookedAt)
{
    // The id has type 5, yet its number 2 still picks supply 2, and the record carries the
    // supply's own id 0x04000002.
    psu_info_record info{};
    ASSERT_EQ(vexa_psui_info_get(0x05000002, &info), ST_OK);
    EXPECT_EQ(info.hdr.id, psu(2));
}

TEST_F(PsuTest, UnreadableOrCorruptFruLeavesIdentityEmpty)
{
    chassis->set_not_answering(6, 0x51);
    std::vector<uint8_t> corrupt = tlv_fru("PS-460DC-R", "PS26140002", {});
    // One bit flipped in the finished image is enough to have the whole identity dropped, not just
    // the damaged part.
    corrupt[12] ^= 0x40;
    chassis->psu_fru(2).set_contents(corrupt);
    for (int n : {1, 2}) {
        const psu_info_record info = get(n);
        // The status comes from the CPLD, so a FRU that cannot be used does not make the supply
        // absent or failed.
        EXPECT_EQ(info.status, STATUS_PRESENT) << "supply " << n;
        EXPECT_EQ(info.caps, 0u);
        EXPECT_EQ(text(info.model), "");
        EXPECT_EQ(text(info.serial), "");
    }
}

TEST_F(PsuTest, FruTypeGivesTheKind)
{
    struct Case {
        std::vector<uint8_t> image;
        int type;
        uint32_t caps;
    };
    auto fixed = [](uint8_t type) {
        FixedFru f;
        f.unit[0] = type;
        return f.image();
    };
    // Types 1 and 2 are kind A, 3 and 4 kind B; another type such as 200 is still returned but
    // sets no kind. In a TLV FRU the digit after "PSU-" plus one is the type, so PSU-0 gives 1,
    // and without that field the type is 0.
    const Case cases[] = {
        {fixed(1), 1, PSU_CAPS_KIND_A},
        {fixed(2), 2, PSU_CAPS_KIND_A},
        {fixed(3), 3, PSU_CAPS_KIND_B},
        {fixed(4), 4, PSU_CAPS_KIND_B},
        {fixed(0), 0, 0},
        {fixed(200), 200, 0},
        {tlv_fru("PN", "SN", {"581-PSU-0-MAXRPM-18000-FANS-1-FF"}), 1, PSU_CAPS_KIND_A},
        {tlv_fru("PN", "SN", {"581-PSU-1-MAXRPM-18000-FANS-1-FF"}), 2, PSU_CAPS_KIND_A},
        {tlv_fru("PN", "SN", {}), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        chassis->psu_fru(1).set_contents(c.image);
        psu_info_record info{};
        EXPECT_EQ(psu_fru_get(&info, 1), c.type);
        EXPECT_EQ(info.caps, c.caps);
        EXPECT_EQ(get(1).caps, c.caps);
        // Cleared so that the next call's traffic is seen alone: it must read the FRU without
        // reading the status register first.
        chassis->clear_transactions();
        EXPECT_EQ(psu_fru_get(nullptr, 1), c.type) << "without a record, only the type";
        EXPECT_EQ(bus_steps(), eeprom_block_reads(6, 0x51));
    }
}

TEST_F(PsuTest, FailedFruReadTouchesNothing)
{
    chassis->set_not_answering(6, 0x50);
    psu_info_record info;
    // A non-zero fill makes both a stored value and a cleared field show in the comparison of the
    // whole record.
    std::memset(&info, 0x3C, sizeof(info));
    const psu_info_record before = info;
    EXPECT_EQ(psu_fru_get(&info, 2), 0);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof(info)), 0);
}

TEST_F(PsuTest, InitDoesNothing)
{
    // Nothing is read ahead at start-up; the info calls read register 0x03 anew each time.
    EXPECT_EQ(vexa_psui_init(), ST_OK);
    EXPECT_TRUE(chassis->transactions().empty());
}

} // namespace
