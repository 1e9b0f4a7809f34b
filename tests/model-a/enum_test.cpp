// The 23 enumerations of model A: each map holds the members in order with
// the texts and values of the hardware description, every description is
// "None", and the four lookups behave alike for every enumeration.
#include <cctype>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "x86_64_tarn_m71_q5/cpld_fields.h"
#include "x86_64_tarn_m71_q5/cpld_regs.h"
#include "x86_64_tarn_m71_q5/object_ids.h"

namespace
{

using Members = std::vector<std::pair<std::string, int>>;

// One enumeration's family, reached without its C types.
struct Family {
    // The C type's name as written in the source. It is also the test's name suffix and part of
    // the text expected for invalid values.
    std::string name;
    // An array that ends at an entry with a null name. The family only points to it.
    const hux_map_si *map;
    // Runs parallel to map: the same values at the same indexes, with descriptions in place of
    // names.
    const hux_map_si *desc_map;
    std::function<const char *(int)> name_of;
    // Returns 0 and stores the value, or returns -1 and leaves the output as it was.
    std::function<int(const char *, int *, int)> value_of;
    std::function<const char *(int)> desc_of;
    std::function<int(int)> valid;
    // The expected members in map order. Two names may share a value; the first one listed is then
    // the name a lookup by value must return.
    Members members;
};

// Wraps the typed functions of one enumeration in lambdas that take int, so that families of
// different C types fit in one vector and one parameterized test. E is deduced from the function
// pointers, so functions of two different enumerations in one call do not compile.
template <typename E>
Family family(std::string name, const hux_map_si *map, const hux_map_si *desc_map,
              const char *(*name_of)(E), int (*value_of)(const char *, E *, int),
              const char *(*desc_of)(E), int (*valid)(E), Members members)
{
    // Aggregate initialization goes by position, so this order must match the fields of Family.
    return Family{
        std::move(name),
        map,
        desc_map,
        [name_of](int v) { return name_of(static_cast<E>(v)); },
        [value_of](const char *n, int *out, int flag) {
            // The library function wants a pointer to E, and an int pointer cannot stand in for
            // it, so the value goes through a local. A null out is passed on as null.
            E e{};
            const int rv = value_of(n, out != nullptr ? &e : nullptr, flag);
            // Copied on success only. Otherwise the zero in e would overwrite the caller's
            // variable and hide whether the library left it alone.
            if (rv == 0 && out != nullptr)
                *out = static_cast<int>(e);
            return rv;
        },
        [desc_of](int v) { return desc_of(static_cast<E>(v)); },
        [valid](int v) { return valid(static_cast<E>(v)); },
        std::move(members),
    };
}

// Builds every argument from the type's name: FAMILY(fan_id, ...) passes "fan_id", fan_id_map,
// fan_id_desc_map, fan_id_name and so on. The member list comes in parentheses because the
// preprocessor would split a bare braced list at its commas; Members in front of them makes it a
// constructor call.
#define FAMILY(e, ...)                                                                             \
    family(#e, e##_map, e##_desc_map, e##_name, e##_value, e##_desc, e##_valid, Members __VA_ARGS__)

// "PREFIX_1_8", "PREFIX_9_16", ... "PREFIX_41_48" from the first value on.
Members sfp_run(const char *prefix, int first)
{
    Members m;
    // Six groups of eight ports. sfp_run("SFP_MOD_ABS", 2) runs from SFP_MOD_ABS_1_8 = 2 to
    // SFP_MOD_ABS_41_48 = 7, so the next run can start at 8.
    for (int g = 0; g < 6; ++g)
        m.emplace_back(std::string(prefix) + "_" + std::to_string(g * 8 + 1) + "_" +
                           std::to_string(g * 8 + 8),
                       first + g);
    return m;
}

// Joins the parts in the order given, which matters because the maps are compared index by index.
// For the slave CPLD registers, two single members and four runs of six give 26 members with the
// values 0 to 25.
Members concat(std::initializer_list<Members> parts)
{
    Members all;
    for (const Members &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The _oid members of an _id list: the same names, identifiers of the type.
Members as_oids(const Members &ids, int type)
{
    Members m;
    // The type goes into the top byte and the identifier stays below it: type 3 with fan 8 is
    // 0x03000008. An identifier therefore has to fit in 24 bits.
    for (const auto &[n, v] : ids)
        m.emplace_back(n, (type << 24) | v);
    return m;
}

// These lists serve both the _id and the _oid families, so a member changed here changes in both.
// Numbering starts at 1, which leaves 0 invalid.
const Members fan_ids = {{"TRAY0_FAN1", 1}, {"TRAY0_FAN2", 2}, {"TRAY1_FAN1", 3}, {"TRAY1_FAN2", 4},
                         {"TRAY2_FAN1", 5}, {"TRAY2_FAN2", 6}, {"PSU0", 7},       {"PSU1", 8}};
const Members led_ids = {{"MASTER", 1}, {"HEALTH", 2}, {"POWER", 3}, {"FAN", 4},
                         {"LOCATE", 5}, {"FAN0", 6},   {"FAN1", 7},  {"FAN2", 8}};
const Members psu_ids = {{"PSU0", 1}, {"PSU1", 2}};
const Members thermal_ids = {{"CPU_CORE", 1}, {"CPU_EXT", 2}, {"SWITCH_INT", 3}, {"SWITCH_EXT", 4},
                             {"QSFP", 5},     {"SFP", 6},     {"PSU0", 7},       {"PSU1", 8}};

// The expected contents of every enumeration, written out by hand and not derived from the
// headers, so a wrong value in a map cannot confirm itself. A new enumeration is covered once it
// has a row here.
std::vector<Family> families()
{
    // Order within a row is part of the check. MASK stands last in the LED rows and shares its
    // value with an earlier state in some of them, for example 0x60 with SOLID_GREEN of the power
    // LED; moved forward, it would become the expected name.
    return {
        FAMILY(fan_id, (fan_ids)),
        FAMILY(fan_oid, (as_oids(fan_ids, 3))),
        FAMILY(led_id, (led_ids)),
        FAMILY(led_oid, (as_oids(led_ids, 5))),
        FAMILY(psu_id, (psu_ids)),
        FAMILY(psu_oid, (as_oids(psu_ids, 4))),
        FAMILY(thermal_id, (thermal_ids)),
        FAMILY(thermal_oid, (as_oids(thermal_ids, 2))),
        FAMILY(sys_cpld_reg, ({{"BOARD_REVISION", 0},
                               {"SOFTWARE_RESET", 1},
                               {"POWER_ENABLE_1", 2},
                               {"POWER_ENABLE_2", 3},
                               {"POWER_STATUS_1", 4},
                               {"POWER_STATUS_2", 5},
                               {"THERMAL_SENSOR", 6}})),
        FAMILY(master_cpld_reg, ({{"BOARD_REVISION", 1},
                                  {"SOFTWARE_RESET", 2},
                                  {"POWER_SUPPLY_STATUS", 3},
                                  {"POWER_ENABLE", 4},
                                  {"POWER_STATUS", 5},
                                  {"INTERRUPT", 6},
                                  {"LED_CONTROL", 7},
                                  {"FAN_STATUS_1", 8},
                                  {"FAN_STATUS_2", 9},
                                  {"QSFP_MODE_CONTROL", 10},
                                  {"QSFP_LP_MODE_CONTROL", 11},
                                  {"QSFP_PRESENCE_STATUS", 12},
                                  {"QSFP_RESET_CONTROL", 13},
                                  {"QSFP_INTERRUPT_STATUS", 14},
                                  {"STACK_LED_CONTROL", 15},
                                  {"TRIDENT2_RVO_AVS_CONTROL", 16},
                                  {"SFP_I2C_MUX", 17}})),
        FAMILY(slave_cpld_reg, (concat({{{"BOARD_REVISION", 0}, {"SFP_I2C_MUX_SELECT", 1}},
                                        sfp_run("SFP_MOD_ABS", 2),
                                        sfp_run("SFP_MOD_TX_DISABLE", 8),
                                        sfp_run("SFP_MOD_RX_LOS", 14),
                                        sfp_run("SFP_MOD_TX_FAULT", 20)}))),
        FAMILY(master_master_led_state, ({{"SOLID_GREEN", 0x00}, {"OFF", 0x01}, {"MASK", 0x01}})),
        FAMILY(master_health_led_state, ({{"BLINKING_GREEN", 0x00},
                                          {"SOLID_GREEN", 0x02},
                                          {"SOLID_AMBER", 0x04},
                                          {"BLINKING_AMBER", 0x06},
                                          {"MASK", 0x06}})),
        FAMILY(master_locate_led_state,
               ({{"OFF", 0x00}, {"BLINKING_BLUE", 0x08}, {"SOLID_BLUE", 0x10}, {"MASK", 0x18}})),
        FAMILY(master_power_led_state, ({{"OFF", 0x00},
                                         {"SOLID_AMBER", 0x20},
                                         {"BLINKING_AMBER", 0x40},
                                         {"SOLID_GREEN", 0x60},
                                         {"MASK", 0x60}})),
        FAMILY(master_fan0_led_state,
               ({{"OFF", 0x00}, {"SOLID_GREEN", 0x01}, {"SOLID_YELLOW", 0x02}, {"MASK", 0x03}})),
        FAMILY(master_fan1_led_state,
               ({{"OFF", 0x00}, {"SOLID_GREEN", 0x04}, {"SOLID_YELLOW", 0x08}, {"MASK", 0x0C}})),
        FAMILY(master_fan2_led_state,
               ({{"OFF", 0x00}, {"SOLID_GREEN", 0x10}, {"SOLID_YELLOW", 0x20}, {"MASK", 0x30}})),
        FAMILY(master_fan_status_1, ({{"FAN_TRAY1_PRESENT", 0x80}, {"FAN_TRAY0_PRESENT", 0x40}})),
        FAMILY(master_fan_led_state, ({{"OFF", 0x00},
                                       {"SOLID_YELLOW", 0x08},
                                       {"SOLID_GREEN", 0x10},
                                       {"BLINKING_YELLOW", 0x18},
                                       {"MASK", 0x18}})),
        FAMILY(master_fan_status_2, ({{"FAN_TRAY2_PRESENT", 0x01}})),
        FAMILY(master_power_supply_status, ({{"PS1_PS", 0x80},
                                             {"PS1_PG", 0x40},
                                             {"PS1_INT", 0x20},
                                             {"PS1_ON", 0x10},
                                             {"PS2_PS", 0x08},
                                             {"PS2_PG", 0x04},
                                             {"PS2_INT", 0x02},
                                             {"PS2_ON", 0x01}})),
        FAMILY(master_stack_led_state, ({{"BLINKING", 0x40}, {"ON", 0x20}, {"DOT", 0x10}})),
    };
}

// The fixture adds nothing of its own; each test reads its Family through GetParam.
class EnumTest : public ::testing::TestWithParam<Family>
{
};

std::string invalid_text(const Family &f)
{
    // For fan_id this gives "-invalid value for enum type 'fan_id'". Name and description lookups
    // share the text.
    return "-invalid value for enum type '" + f.name + "'";
}

TEST_P(EnumTest, MapsHoldTheMembersInOrderAndEveryDescriptionIsNone)
{
    const Family &f = GetParam();
    // Declared outside the loop because the checks after it need the index where the map ended.
    std::size_t i = 0;
    for (; f.map[i].name != nullptr; ++i) {
        // Stops before members is indexed past its end when the map is longer than the expected
        // list.
        ASSERT_LT(i, f.members.size()) << "more members than described";
        EXPECT_EQ(f.map[i].name, f.members[i].first) << "member " << i;
        EXPECT_EQ(f.map[i].value, f.members[i].second) << f.members[i].first;
        // Fatal, because a description map that ends early must not be compared or read any
        // further.
        ASSERT_NE(f.desc_map[i].name, nullptr);
        EXPECT_STREQ(f.desc_map[i].name, "None");
        EXPECT_EQ(f.desc_map[i].value, f.members[i].second);
    }
    // The loop alone would accept a map that ends too soon; this catches the missing members.
    EXPECT_EQ(i, f.members.size());
    EXPECT_EQ(f.desc_map[i].name, nullptr) << "both maps end together";
}

TEST_P(EnumTest, LookupsFindTheFirstMemberOfAValueAndExactNames)
{
    const Family &f = GetParam();
    for (const auto &[member, value] : f.members) {
        SCOPED_TRACE(member);
        // The first member listed with the value is the one named for it.
        std::string first;
        // In master_master_led_state both OFF and MASK have the value 1. For either of them first
        // becomes OFF, while the lookup by name below still has to find MASK itself.
        for (const auto &[n, v] : f.members)
            if (v == value && first.empty())
                first = n;
        EXPECT_EQ(f.name_of(value), first);
        EXPECT_STREQ(f.desc_of(value), "None");
        EXPECT_EQ(f.valid(value), 1);
        // The third argument has no effect on the result, so zero, a positive and a negative
        // number must all give the same answer.
        for (int flag : {0, 1, -7}) {
            // -99 is no member's value, so a lookup that reports success without storing anything
            // is noticed.
            int got = -99;
            EXPECT_EQ(f.value_of(member.c_str(), &got, flag), 0);
            EXPECT_EQ(got, value) << "whatever the third argument";
        }
        // Every member name contains a capital letter, so the lower-case form always differs from
        // it and must not be found.
        std::string lower = member;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int untouched = -99;
        EXPECT_EQ(f.value_of(lower.c_str(), &untouched, 0), -1) << "names match with their case";
        EXPECT_EQ(untouched, -99);
    }
    int untouched = -99;
    EXPECT_EQ(f.value_of("", &untouched, 0), -1) << "an empty name is not found";
    EXPECT_EQ(untouched, -99);
}

TEST_P(EnumTest, ValuesOutsideTheEnumerationAreInvalid)
{
    const Family &f = GetParam();
    // One value below the members, the largest int, and one in the gap between the small values
    // and the object identifiers, whose type sits in the top byte.
    for (int v : {-1, 0x7FFFFFFF, 0x12345}) {
        bool member = false;
        for (const auto &m : f.members)
            member = member || m.second == v;
        // Skips a value that happens to be a member, so one list of candidates can serve every
        // family. None of the three is a member in the present rows.
        if (member)
            continue;
        EXPECT_EQ(f.name_of(v), invalid_text(f));
        EXPECT_EQ(f.desc_of(v), invalid_text(f));
        EXPECT_EQ(f.valid(v), 0);
    }
}

// googletest allows only letters, digits and underscores in a test name and needs each one to be
// unique; the C type names meet both conditions.
INSTANTIATE_TEST_SUITE_P(ModelA, EnumTest, ::testing::ValuesIn(families()),
                         [](const auto &test) { return test.param.name; });

TEST(ModelAEnums, ExamplesOfTheHardwareDescription)
{
    // The identifiers run from 1 to 8, so 9 and the 0 below are the nearest values on either side.
    EXPECT_STREQ(fan_id_name(static_cast<fan_id>(9)), "-invalid value for enum type 'fan_id'");
    EXPECT_EQ(fan_id_valid(static_cast<fan_id>(0)), 0);
    // 0x05000003 is type 5 in the top byte and identifier 3 below it, and LED 3 is POWER.
    EXPECT_STREQ(led_oid_name(static_cast<led_oid>(0x05000003)), "POWER");
    EXPECT_EQ(led_id_valid(static_cast<led_id>(8)), 1);
    EXPECT_EQ(led_id_valid(static_cast<led_id>(9)), 0);
    EXPECT_STREQ(thermal_id_desc(static_cast<thermal_id>(3)), "None");
    EXPECT_STREQ(thermal_id_desc(static_cast<thermal_id>(0)),
                 "-invalid value for enum type 'thermal_id'");
    // Starts at 0, so the 2 expected afterwards can only come from the lookup.
    slave_cpld_reg reg = SLAVE_CPLD_REG_BOARD_REVISION;
    EXPECT_EQ(slave_cpld_reg_value("SFP_MOD_ABS_1_8", &reg, 12345), 0);
    EXPECT_EQ(reg, 2);
    // 0x30 is ON (0x20) together with DOT (0x10). Lookups compare the whole value and do not take
    // it apart into bits, so a combination is invalid.
    EXPECT_STREQ(master_stack_led_state_name(static_cast<master_stack_led_state>(0x30)),
                 "-invalid value for enum type 'master_stack_led_state'");
    // MASK has the value 0x18 too, but BLINKING_YELLOW is listed before it and wins. The next
    // three lookups also hit a value shared with MASK.
    EXPECT_STREQ(master_fan_led_state_name(static_cast<master_fan_led_state>(0x18)),
                 "BLINKING_YELLOW");
    EXPECT_STREQ(master_master_led_state_name(static_cast<master_master_led_state>(1)), "OFF");
    EXPECT_STREQ(master_health_led_state_name(static_cast<master_health_led_state>(6)),
                 "BLINKING_AMBER");
    EXPECT_STREQ(master_power_led_state_name(static_cast<master_power_led_state>(0x60)),
                 "SOLID_GREEN");
    // The master CPLD's registers start at 1, unlike those of the system and slave CPLDs, where 0
    // is BOARD_REVISION.
    EXPECT_STREQ(master_cpld_reg_name(static_cast<master_cpld_reg>(0)),
                 "-invalid value for enum type 'master_cpld_reg'");
}

TEST(ModelAEnums, CIdentifiersCarryTheValues)
{
    // The other tests go through the maps and functions. These use the enumerators themselves, so
    // a constant that disagrees with its map entry shows up here.
    EXPECT_EQ(MASTER_CPLD_REG_QSFP_MODE_CONTROL, 0x0A);
    EXPECT_EQ(SLAVE_CPLD_REG_SFP_MOD_ABS_1_8, 0x02);
    // The same sum as in as_oids: (3 << 24) | 8.
    EXPECT_EQ(FAN_OID_PSU1, 0x03000008);
    EXPECT_EQ(THERMAL_ID_SFP, 6);
    EXPECT_EQ(MASTER_POWER_LED_STATE_MASK, 0x60);
}

} // namespace
