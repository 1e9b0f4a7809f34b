// Power supplies of both driver libraries, one table of cases run against
// each: presence and power-good from master-CPLD register 0x03 (supply 1 in
// bits 0x80 absent and 0x40 power not good, supply 2 in 0x08 and 0x04),
// identity and kind from the supplies' FRU EEPROMs at 0x51 (supply 1) and
// 0x50 (supply 2) of the supply bus: bus 6 in 32-byte I2C block reads on
// model A, bus 2 one byte-data read per byte on model B.
#include "vexa_test/models.hpp"

#include "vexa_test/fru_images.hpp"

#include <cerrno>
#include <climits>
#include <cstring>

namespace tarn_test
{
namespace
{

using vexa::sim::UnitState;
using vexa_test::FixedFru;
using vexa_test::tlv_fru;

int fru_address(int n)
{
    return n == 1 ? 0x51 : 0x50;
}

// Everything but status, caps, model and serial is the template row.
void expect_template(const psu_info_record &info, int n)
{
    EXPECT_EQ(info.hdr.id, psu_oid(n));
    EXPECT_EQ(text(info.hdr.description), n == 1 ? "PSU-1" : "PSU-2");
    EXPECT_EQ(info.hdr.parent, 0u);
    EXPECT_EQ(info.hdr.children[0], 0x03000006u + static_cast<oid>(n)) << "its fan";
    for (int i = 1; i < OID_CHILDREN_MAX; ++i)
        EXPECT_EQ(info.hdr.children[i], 0u);
    for (int32_t w : info.psu_words)
        EXPECT_EQ(w, 0);
}

// Supply 1 carries the fixed layout of PSU type 1, supply 2 TlvInfo of
// extension type 1 (FRU type 2).
void put_supply_frus(vexa::sim::Chassis &chassis)
{
    FixedFru one;
    one.part_number = "PS-650AC-F";
    one.unit[0] = 1;
    chassis.psu_fru(1).set_contents(one.image());
    chassis.psu_fru(2).set_contents(
        tlv_fru("PS-460DC-R", "PS26140002", {"581-PSU-1-MAXRPM-18000-FANS-1-FF"}));
}

class PsuTest : public ModelTest
{
  protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        put_supply_frus(*chassis);
        chassis->clear_transactions();
    }
    psu_info_record get(int n, int expected = ST_OK) const
    {
        psu_info_record info;
        std::memset(&info, 0xA5, sizeof(info));
        EXPECT_EQ(info_get(psu_oid(n), &info), expected);
        return info;
    }
    int info_get(oid id, psu_info_record *info) const
    {
        return lib().fn<int (*)(oid, psu_info_record *)>("vexa_psui_info_get")(id, info);
    }
    int fru_get(psu_info_record *info, int n) const
    {
        return lib().fn<int (*)(psu_info_record *, int)>("psu_fru_get")(info, n);
    }
    std::string status_read() const { return std::to_string(model().cpld_bus) + "/32 rd 03"; }
    std::vector<std::string> fru_read(int n) const
    {
        return eeprom_reads(model(), model().psu_bus, fru_address(n));
    }
    // The first transaction of a FRU read that does not answer.
    std::string fru_attempt(int n) const
    {
        std::string first = fru_read(n).front();
        return first.substr(0, first.find(" x")) + " failed";
    }
};

TEST_P(PsuTest, HealthyChassisReadsBothSuppliesAndTheirFrus)
{
    const psu_info_record one = get(1);
    expect_template(one, 1);
    EXPECT_EQ(one.status, STATUS_PRESENT);
    EXPECT_EQ(one.caps, PSU_CAPS_KIND_A);
    EXPECT_EQ(text(one.model), "PS-650AC-F");
    EXPECT_EQ(text(one.serial), "US0K2J8RDEL01\x01\x02\x03"
                                "9876");
    EXPECT_EQ(bus_log(), std::vector<std::string>{status_read()} + fru_read(1));

    chassis->clear_transactions();
    const psu_info_record two = get(2);
    expect_template(two, 2);
    EXPECT_EQ(two.status, STATUS_PRESENT);
    EXPECT_EQ(two.caps, PSU_CAPS_KIND_A) << "TlvInfo type 1 is FRU type 2";
    EXPECT_EQ(text(two.model), "PS-460DC-R");
    EXPECT_EQ(text(two.serial), "PS26140002");
    EXPECT_EQ(bus_log(), std::vector<std::string>{status_read()} + fru_read(2));
}

TEST_P(PsuTest, StatusBitsOfRegisterThree)
{
    // The FRU EEPROMs do not answer here: each read that is made shows as
    // its first, failed transaction.
    chassis->set_not_answering(model().psu_bus, 0x51);
    chassis->set_not_answering(model().psu_bus, 0x50);
    struct Case {
        uint8_t reg;
        uint32_t status1, status2;
    };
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
            EXPECT_EQ(info.caps, 0u);
            EXPECT_EQ(text(info.model), "");
            EXPECT_EQ(text(info.serial), "");
            // Only a supply present with power good has its FRU read.
            std::vector<std::string> expected = {status_read()};
            if (status == STATUS_PRESENT)
                expected.push_back(fru_attempt(n));
            EXPECT_EQ(bus_log(), expected) << "supply " << n;
        }
    }
}

TEST_P(PsuTest, SimulatedUnitStates)
{
    chassis->set_psu(1, UnitState::removed);
    chassis->set_psu(2, UnitState::failed);
    EXPECT_EQ(get(1).status, 0u);
    EXPECT_EQ(get(2).status, STATUS_PRESENT | STATUS_FAILED);
    EXPECT_EQ(bus_log(), (std::vector<std::string>{status_read(), status_read()}));
}

TEST_P(PsuTest, UnreadableStatusRegisterMeansBothAbsent)
{
    // Whatever the failure's status bits, no supply is reported and no FRU
    // is read.
    for (const MasterCpldFault &c : master_cpld_faults()) {
        SCOPED_TRACE(c.what);
        chassis->clear_faults();
        c.fault(*chassis);
        chassis->clear_transactions();
        for (int n : {1, 2}) {
            const psu_info_record info = get(n);
            EXPECT_EQ(info.status, 0u) << "supply " << n;
            EXPECT_EQ(info.caps, 0u);
            expect_template(info, n);
        }
        for (const std::string &line : bus_log())
            EXPECT_EQ(line, status_read() + " failed") << "no FRU read";
    }
}

TEST_P(PsuTest, NumbersOutsideTheTableAreInvalidWithoutBusTraffic)
{
    // Supply 0 names no supply, as no object number 0 does.
    for (oid id : {0x04000000u, 0x04000003u, 0x00FFFFFFu}) {
        psu_info_record info;
        std::memset(&info, 0xA5, sizeof(info));
        EXPECT_EQ(info_get(id, &info), ST_INVALID);
    }
    EXPECT_EQ(fru_get(nullptr, 0), 0);
    EXPECT_EQ(fru_get(nullptr, 3), 0);
    EXPECT_EQ(fru_get(nullptr, INT_MIN), 0);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(PsuTest, TypeByteIsNotLookedAt)
{
    chassis->set_psu(2, UnitState::failed);
    psu_info_record info{};
    ASSERT_EQ(info_get(0x05000002, &info), ST_OK);
    EXPECT_EQ(info.hdr.id, psu_oid(2));
    EXPECT_EQ(info.status, STATUS_PRESENT | STATUS_FAILED);
}

TEST_P(PsuTest, UnreadableOrCorruptFruLeavesIdentityEmpty)
{
    chassis->set_not_answering(model().psu_bus, 0x51);
    std::vector<uint8_t> corrupt = tlv_fru("PS-460DC-R", "PS26140002", {});
    corrupt[12] ^= 0x40;
    chassis->psu_fru(2).set_contents(corrupt);
    for (int n : {1, 2}) {
        const psu_info_record info = get(n);
        EXPECT_EQ(info.status, STATUS_PRESENT) << "supply " << n;
        EXPECT_EQ(info.caps, 0u);
        EXPECT_EQ(text(info.model), "");
        EXPECT_EQ(text(info.serial), "");
    }
}

TEST_P(PsuTest, FailedFruReadTouchesNothing)
{
    chassis->fail_transaction(model().psu_bus, 0x50, 3, EIO);
    psu_info_record info;
    std::memset(&info, 0x3C, sizeof(info));
    const psu_info_record before = info;
    EXPECT_EQ(fru_get(&info, 2), 0);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof(info)), 0);
    EXPECT_EQ(bus_log().size(), 3u) << "the read stops at the failed transaction";
}

TEST_P(PsuTest, InitDoesNothing)
{
    EXPECT_EQ(lib().fn<int (*)()>("vexa_psui_init")(), ST_OK);
    EXPECT_TRUE(bus_log().empty());
}

INSTANTIATE_TEST_SUITE_P(Models, PsuTest, ::testing::ValuesIn(models()), model_label);

// The FRU type of supply 1 gives its kind; one case per test.
struct KindCase {
    const char *name;
    std::vector<uint8_t> image;
    int type;
    uint32_t caps;
};

std::vector<uint8_t> fixed_of_type(uint8_t type)
{
    FixedFru f;
    f.unit[0] = type;
    return f.image();
}

const KindCase kind_cases[] = {
    {"fixed_type_1", fixed_of_type(1), 1, PSU_CAPS_KIND_A},
    {"fixed_type_2", fixed_of_type(2), 2, PSU_CAPS_KIND_A},
    {"fixed_type_3", fixed_of_type(3), 3, PSU_CAPS_KIND_B},
    {"fixed_type_4", fixed_of_type(4), 4, PSU_CAPS_KIND_B},
    {"fixed_type_0", fixed_of_type(0), 0, 0},
    {"fixed_type_200", fixed_of_type(200), 200, 0},
    {"tlv_type_0", tlv_fru("PN", "SN", {"581-PSU-0-MAXRPM-18000-FANS-1-FF"}), 1, PSU_CAPS_KIND_A},
    {"tlv_type_1", tlv_fru("PN", "SN", {"581-PSU-1-MAXRPM-18000-FANS-1-FF"}), 2, PSU_CAPS_KIND_A},
    {"tlv_no_extension", tlv_fru("PN", "SN", {}), 0, 0},
};

using PsuKindTest = ModelCaseTest<KindCase>;

TEST_P(PsuKindTest, FruTypeGivesTheKind)
{
    chassis->psu_fru(1).set_contents(row().image);
    auto fru_get = lib().fn<int (*)(psu_info_record *, int)>("psu_fru_get");
    psu_info_record info{};
    EXPECT_EQ(fru_get(&info, 1), row().type);
    EXPECT_EQ(info.caps, row().caps);
    EXPECT_EQ(bus_log(), eeprom_reads(model(), model().psu_bus, 0x51));
    chassis->clear_transactions();
    EXPECT_EQ(fru_get(nullptr, 1), row().type) << "without a record, only the type";
    EXPECT_EQ(bus_log(), eeprom_reads(model(), model().psu_bus, 0x51));
}

INSTANTIATE_TEST_SUITE_P(Models, PsuKindTest,
                         ::testing::Combine(::testing::ValuesIn(models()),
                                            ::testing::ValuesIn(kind_cases)),
                         ModelCaseName{});

} // namespace
} // namespace tarn_test
