// The enumeration families of the driver libraries: every table member by
// member, in order, and every function of its family (<enum>_map,
// _desc_map, _name, _value, _desc, _valid). The tables that every model
// has alike are one set of cases run against every library; each model's
// own tables run against its library.
#include "vexa_test/models.hpp"

#include "hux/map.h"

#include <cctype>
#include <deque>
#include <set>

namespace tarn_test
{
namespace
{

// Checks the enumeration tables that the driver libraries export, and the lookup functions that go
// with them, against tables written out here. cases() pairs each expected table with the library
// that should carry it, and each pair becomes one parameter of EnumTest. Family then looks up the
// six symbols of that enumeration by name, and the tests compare them with the expected members.
// The order of members matters throughout: the maps are compared position by position, and where
// two members share a value the earlier one gives the name. A few plain tests at the end check
// single lookups and which model has which table.
struct Member {
    const char *name;
    int value;
};

struct EnumTable {
    // The prefix of all six exported symbols, such as fan_id for fan_id_map and fan_id_name. The
    // text returned for an invalid value quotes it too.
    const char *name;
    std::vector<Member> members;
};

// Gives the names consecutive values from first on, so {"PSU0", "PSU1"} from 1 become 1 and 2.
// Inserting a name shifts the value of every name after it.
std::vector<Member> numbered(std::initializer_list<const char *> names, int first)
{
    std::vector<Member> members;
    int value = first;
    for (const char *n : names)
        members.push_back({n, value++});
    return members;
}

// Counts from 1 below a type in the top byte: with type 4, PSU0 is 0x04000001 and PSU1 is
// 0x04000002.
std::vector<Member> object_ids(std::initializer_list<const char *> names, int type)
{
    std::vector<Member> members;
    int number = 1;
    for (const char *n : names)
        members.push_back({n, (type << 24) | number++});
    return members;
}

// A macro because the same braced list initialises both the plain identifiers and the object
// identifiers, which keeps the two in step. The supplies' fans come last, as 7 and 8, and are not
// among the six fans of the models' object lists.
#define FAN_NAMES                                                                                  \
    {                                                                                              \
        "TRAY0_FAN1", "TRAY0_FAN2", "TRAY1_FAN1", "TRAY1_FAN2", "TRAY2_FAN1", "TRAY2_FAN2",        \
            "PSU0", "PSU1"                                                                         \
    }
#define A_LED_NAMES                                                                                \
    {                                                                                              \
        "MASTER", "HEALTH", "POWER", "FAN", "LOCATE", "FAN0", "FAN1", "FAN2"                       \
    }
#define A_THERMAL_NAMES                                                                            \
    {                                                                                              \
        "CPU_CORE", "CPU_EXT", "SWITCH_INT", "SWITCH_EXT", "QSFP", "SFP", "PSU0", "PSU1"           \
    }
// Position decides the number, so a name shared with model A can have another value here: POWER is
// 2 on this model and 3 on model A.
#define B_LED_NAMES                                                                                \
    {                                                                                              \
        "SYSTEM", "POWER", "FAN", "MASTER", "LOCATE", "FAN0", "FAN1", "FAN2"                       \
    }
// Nine names against model A's eight, so PSU1 is 9 here and 8 there. The models' object lists
// leave out the last two names, PSU0 and PSU1, on both models.
#define B_THERMAL_NAMES                                                                            \
    {                                                                                              \
        "CPU0", "CPU1", "CPU2", "SWITCH_INT", "SWITCH_EXT", "AMBIENT", "NIC", "PSU0", "PSU1"       \
    }

// The same members and values on both models.
const std::vector<EnumTable> shared_tables = {
    {"fan_id", numbered(FAN_NAMES, 1)},
    {"fan_oid", object_ids(FAN_NAMES, 3)},
    {"psu_id", numbered({"PSU0", "PSU1"}, 1)},
    {"psu_oid", object_ids({"PSU0", "PSU1"}, 4)},
    {"sys_cpld_reg",
     numbered({"BOARD_REVISION", "SOFTWARE_RESET", "POWER_ENABLE_1", "POWER_ENABLE_2",
               "POWER_STATUS_1", "POWER_STATUS_2", "THERMAL_SENSOR"},
              0)},
    {"master_fan0_led_state",
     {{"OFF", 0x00}, {"SOLID_GREEN", 0x01}, {"SOLID_YELLOW", 0x02}, {"MASK", 0x03}}},
    {"master_fan1_led_state",
     {{"OFF", 0x00}, {"SOLID_GREEN", 0x04}, {"SOLID_YELLOW", 0x08}, {"MASK", 0x0C}}},
    {"master_fan2_led_state",
     {{"OFF", 0x00}, {"SOLID_GREEN", 0x10}, {"SOLID_YELLOW", 0x20}, {"MASK", 0x30}}},
    {"master_fan_led_state",
     {{"OFF", 0x00},
      {"SOLID_YELLOW", 0x08},
      {"SOLID_GREEN", 0x10},
      {"BLINKING_YELLOW", 0x18},
      {"MASK", 0x18}}},
    {"master_fan_status_1", {{"FAN_TRAY1_PRESENT", 0x80}, {"FAN_TRAY0_PRESENT", 0x40}}},
    {"master_fan_status_2", {{"FAN_TRAY2_PRESENT", 0x01}}},
    {"master_locate_led_state",
     {{"OFF", 0x00}, {"BLINKING_BLUE", 0x08}, {"SOLID_BLUE", 0x10}, {"MASK", 0x18}}},
    {"master_stack_led_state", {{"BLINKING", 0x40}, {"ON", 0x20}, {"DOT", 0x10}}},
};

// "PREFIX_1_8", "PREFIX_9_16", ... "PREFIX_41_48" from the first value on.
std::vector<Member> sfp_run(const char *prefix, int first)
{
    static std::deque<std::string> names; // the members point into it; it never moves them
    std::vector<Member> members;
    // Six groups of eight ports take six consecutive registers. From 2, SFP_MOD_ABS_1_8 is 2 and
    // SFP_MOD_ABS_41_48 is 7, which is why the next run of the slave CPLD table starts at 8.
    for (int g = 0; g < 6; ++g) {
        names.push_back(std::string(prefix) + "_" + std::to_string(g * 8 + 1) + "_" +
                        std::to_string(g * 8 + 8));
        members.push_back({names.back().c_str(), first + g});
    }
    return members;
}

std::vector<Member> concat(std::initializer_list<std::vector<Member>> parts)
{
    // Keeps the parts in the order given, which must be the order of the library's own table.
    std::vector<Member> all;
    for (const std::vector<Member> &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Model A's own.
const std::vector<EnumTable> model_a_tables = {
    {"led_id", numbered(A_LED_NAMES, 1)},
    {"led_oid", object_ids(A_LED_NAMES, 5)},
    {"thermal_id", numbered(A_THERMAL_NAMES, 1)},
    {"thermal_oid", object_ids(A_THERMAL_NAMES, 2)},
    {"master_cpld_reg",
     numbered({"BOARD_REVISION", "SOFTWARE_RESET", "POWER_SUPPLY_STATUS", "POWER_ENABLE",
               "POWER_STATUS", "INTERRUPT", "LED_CONTROL", "FAN_STATUS_1", "FAN_STATUS_2",
               "QSFP_MODE_CONTROL", "QSFP_LP_MODE_CONTROL", "QSFP_PRESENCE_STATUS",
               "QSFP_RESET_CONTROL", "QSFP_INTERRUPT_STATUS", "STACK_LED_CONTROL",
               "TRIDENT2_RVO_AVS_CONTROL", "SFP_I2C_MUX"},
              1)},
    {"slave_cpld_reg", concat({{{"BOARD_REVISION", 0}, {"SFP_I2C_MUX_SELECT", 1}},
                               sfp_run("SFP_MOD_ABS", 2),
                               sfp_run("SFP_MOD_TX_DISABLE", 8),
                               sfp_run("SFP_MOD_RX_LOS", 14),
                               sfp_run("SFP_MOD_TX_FAULT", 20)})},
    {"master_master_led_state", {{"SOLID_GREEN", 0x00}, {"OFF", 0x01}, {"MASK", 0x01}}},
    {"master_health_led_state",
     {{"BLINKING_GREEN", 0x00},
      {"SOLID_GREEN", 0x02},
      {"SOLID_AMBER", 0x04},
      {"BLINKING_AMBER", 0x06},
      {"MASK", 0x06}}},
    {"master_power_led_state",
     {{"OFF", 0x00},
      {"SOLID_AMBER", 0x20},
      {"BLINKING_AMBER", 0x40},
      {"SOLID_GREEN", 0x60},
      {"MASK", 0x60}}},
    {"master_power_supply_status",
     {{"PS1_PS", 0x80},
      {"PS1_PG", 0x40},
      {"PS1_INT", 0x20},
      {"PS1_ON", 0x10},
      {"PS2_PS", 0x08},
      {"PS2_PG", 0x04},
      {"PS2_INT", 0x02},
      {"PS2_ON", 0x01}}},
};

// Model B's own.
const std::vector<EnumTable> model_b_tables = {
    {"led_id", numbered(B_LED_NAMES, 1)},
    {"led_oid", object_ids(B_LED_NAMES, 5)},
    {"thermal_id", numbered(B_THERMAL_NAMES, 1)},
    {"thermal_oid", object_ids(B_THERMAL_NAMES, 2)},
    {"master_cpld_reg", numbered({"BOARD_REVISION",
                                  "SOFTWARE_RESET",
                                  "POWER_SUPPLY_STATUS",
                                  "POWER_ENABLE",
                                  "POWER_STATUS",
                                  "INTERRUPT",
                                  "LED_CONTROL_1",
                                  "FAN_STATUS_1",
                                  "FAN_STATUS_2",
                                  "QSFP_MODE_CONTROL_17_24",
                                  "QSFP_MODE_CONTROL_25_32",
                                  "QSFP_LP_MODE_CONTROL_17_24",
                                  "QSFP_LP_MODE_CONTROL_25_32",
                                  "QSFP_PRESENCE_CONTROL_17_24",
                                  "QSFP_PRESENCE_CONTROL_25_32",
                                  "QSFP_RESET_CONTROL_17_24",
                                  "QSFP_RESET_CONTROL_25_32",
                                  "QSFP_INTERRUPT_CONTROL_17_24",
                                  "QSFP_INTERRUPT_CONTROL_25_32",
                                  "STACK_LED_CONTROL"},
                                 1)},
    {"slave_cpld_reg",
     numbered({"QSFP_MODE_CONTROL_1_8", "QSFP_MODE_CONTROL_9_16", "QSFP_LP_MODE_CONTROL_1_8",
               "QSFP_LP_MODE_CONTROL_9_16", "QSFP_PRESENCE_CONTROL_1_8",
               "QSFP_PRESENCE_CONTROL_9_16", "QSFP_RESET_CONTROL_1_8", "QSFP_RESET_CONTROL_9_16",
               "QSFP_INTERRUPT_CONTROL_1_8", "QSFP_INTERRUPT_CONTROL_9_16", "BOARD_REVISION"},
              0)},
    {"master_system_led_state",
     {{"BLINKING_GREEN", 0x00},
      {"SOLID_GREEN", 0x20},
      {"SOLID_YELLOW", 0x40},
      {"BLINKING_YELLOW", 0x60},
      {"MASK", 0x60}}},
    {"master_power_led_state",
     {{"OFF", 0x00},
      {"SOLID_YELLOW", 0x02},
      {"SOLID_GREEN", 0x04},
      {"BLINKING_YELLOW", 0x06},
      {"MASK", 0x06}}},
    {"master_master_led_state", {{"OFF", 0x00}, {"SOLID_GREEN", 0x01}, {"MASK", 0x01}}},
    {"master_power_supply_status",
     {{"PS0_PS", 0x80},
      {"PS0_PG", 0x40},
      {"PS0_INT", 0x20},
      {"PS0_ON", 0x10},
      {"PS1_PS", 0x08},
      {"PS1_PG", 0x04},
      {"PS1_INT", 0x02},
      {"PS1_ON", 0x01}}},
};

struct EnumCase {
    Model model;
    // Points into one of the constant tables above, which last as long as the program, so a case
    // can be copied freely.
    const EnumTable *table;
    // Lets GoogleTest show a case as its model and table instead of as raw bytes.
    friend void PrintTo(const EnumCase &c, std::ostream *os)
    {
        *os << facts(c.model).label << " " << c.table->name;
    }
};

// The shared tables run against every model's library, each model's own
// tables against its library.
std::vector<EnumCase> cases()
{
    // With two models this makes 46 cases: 13 shared tables for each model, and 10 of each model's
    // own.
    std::vector<EnumCase> all;
    // A further model in the list gets the shared tables by itself, but its own tables need a loop
    // of their own like the two below.
    for (Model m : models())
        for (const EnumTable &t : shared_tables)
            all.push_back({m, &t});
    for (const EnumTable &t : model_a_tables)
        all.push_back({Model::a, &t});
    for (const EnumTable &t : model_b_tables)
        all.push_back({Model::b, &t});
    return all;
}

// The family of one enumeration of one library.
struct Family {
    // The two maps are data, so their addresses are used as arrays directly. A missing map gives
    // null silently, while a missing function also records a test failure through fn().
    explicit Family(const Library &lib, const std::string &e)
        : map(static_cast<const hux_map_si *>(lib.symbol(e + "_map"))),
          desc_map(static_cast<const hux_map_si *>(lib.symbol(e + "_desc_map"))),
          name(lib.fn<const char *(*)(int)>(e + "_name")),
          desc(lib.fn<const char *(*)(int)>(e + "_desc")),
          value(lib.fn<int (*)(const char *, int *, int)>(e + "_value")),
          valid(lib.fn<int (*)(int)>(e + "_valid"))
    {
    }
    // Must be checked before any member is used, because each of the six is null when the library
    // lacks its symbol.
    bool complete() const { return map && desc_map && name && desc && value && valid; }

    // Has no length: the array ends at the entry whose name is null.
    const hux_map_si *map;
    const hux_map_si *desc_map;
    const char *(*name)(int);
    const char *(*desc)(int);
    // Takes a name, a place for the value and a flag. It returns 0 when the name is found;
    // otherwise it returns -1 and leaves the place as it was.
    int (*value)(const char *, int *, int);
    int (*valid)(int);
};

// Needs only the library and no chassis, since the tests touch nothing but tables and lookup
// functions.
class EnumTest : public ::testing::TestWithParam<EnumCase>
{
  protected:
    const Library &lib() const { return library(GetParam().model); }
    const EnumTable &table() const { return *GetParam().table; }
    void SetUp() override { ASSERT_TRUE(lib().loaded()) << lib().error(); }
    // The text that both _name and _desc must return for a value of no member, for example
    // "-invalid value for enum type 'fan_id'".
    std::string invalid_text() const
    {
        return std::string("-invalid value for enum type '") + table().name + "'";
    }
};

TEST_P(EnumTest, MapsHoldTheMembersInOrderAndEveryDescriptionIsNone)
{
    Family f(lib(), table().name);
    ASSERT_TRUE(f.complete());
    // Declared outside the loop because the checks after it need the position where the map ended.
    size_t i = 0;
    for (; f.map[i].name != nullptr; ++i) {
        // Stops the test before the next lines index past the end of the expected members when the
        // library's map is longer.
        ASSERT_LT(i, table().members.size()) << "more members than " << table().members.size();
        EXPECT_STREQ(f.map[i].name, table().members[i].name) << "member " << i;
        EXPECT_EQ(f.map[i].value, table().members[i].value) << "member " << i;
        // An assertion, because a description map that ends early has no string to compare and
        // nothing valid after it.
        ASSERT_NE(f.desc_map[i].name, nullptr) << "member " << i;
        EXPECT_STREQ(f.desc_map[i].name, "None") << "member " << i;
        EXPECT_EQ(f.desc_map[i].value, table().members[i].value) << "member " << i;
    }
    // Catches a map that is too short; one that is too long has already stopped the test inside
    // the loop.
    EXPECT_EQ(i, table().members.size());
    // The description map must end at the same position as the map of names.
    EXPECT_EQ(f.desc_map[i].name, nullptr);
    EXPECT_EQ(f.map[i].value, 0);
}

TEST_P(EnumTest, NameDescAndValidByValueTheFirstMemberWins)
{
    Family f(lib(), table().name);
    ASSERT_TRUE(f.complete());
    for (const Member &m : table().members) {
        const Member *first = &m;
        // Looks from the front for the first member with this value. In master_fan_led_state both
        // BLINKING_YELLOW and MASK are 0x18, so looking up either value must give BLINKING_YELLOW.
        // The search always ends, at the latest at m itself.
        for (const Member &o : table().members)
            if (o.value == m.value) {
                first = &o;
                break;
            }
        EXPECT_STREQ(f.name(m.value), first->name) << m.name;
        EXPECT_STREQ(f.desc(m.value), "None") << m.name;
        EXPECT_EQ(f.valid(m.value), 1) << m.name;
    }
}

TEST_P(EnumTest, ValueByExactNameIgnoringTheFlag)
{
    Family f(lib(), table().name);
    ASSERT_TRUE(f.complete());
    // All names of the table, so that a shortened name which happens to be another member can be
    // left out below.
    std::set<std::string> names;
    for (const Member &m : table().members)
        names.insert(m.name);
    for (const Member &m : table().members) {
        for (int flag : {0, 1, -1, -7, 12345}) {
            // Starts from a value that no member has, so a call that returned 0 without storing
            // anything would be noticed.
            int v = -12345;
            EXPECT_EQ(f.value(m.name, &v, flag), 0) << m.name;
            EXPECT_EQ(v, m.value) << m.name;
        }
        // Every name is in capitals, so the lower-case form is never a member and must be refused:
        // the match depends on case.
        std::string lower = m.name;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        int v = -12345;
        EXPECT_EQ(f.value(lower.c_str(), &v, 0), -1) << lower;
        // A longer name must fail as well, which rules out a comparison that stops at the end of
        // the member's name.
        EXPECT_EQ(f.value((std::string(m.name) + "_").c_str(), &v, 0), -1) << m.name;
        // A name cut short at the front is none (unless it is another
        // member: model A has both QSFP and SFP).
        if (const std::string cut = std::string(m.name).substr(1); names.count(cut) == 0) {
            EXPECT_EQ(f.value(cut.c_str(), &v, 0), -1) << m.name;
        }
        // Still the starting value after all the refused names, so a failed lookup does not write
        // to its result.
        EXPECT_EQ(v, -12345);
    }
    int v = -12345;
    EXPECT_EQ(f.value("", &v, 0), -1);
    // A null name is refused in the same way as an empty one, with -1 and no write.
    EXPECT_EQ(f.value(nullptr, &v, 0), -1);
    EXPECT_EQ(v, -12345);
}

TEST_P(EnumTest, ValuesOfNoMemberAreInvalidAndNamedSo)
{
    Family f(lib(), table().name);
    ASSERT_TRUE(f.complete());
    // A set removes values that occur twice and keeps the rest sorted, so rbegin() is the largest.
    std::set<int> values;
    for (const Member &m : table().members)
        values.insert(m.value);
    // The smallest non-negative value of no member, the one above the
    // largest, -1, and two far off.
    int gap = 0;
    // led_id starts at 1, so its gap is 0. sys_cpld_reg runs from 0 to 6, so its gap is 7, the
    // same as one above the largest. In master_fan_led_state the gap is 1, between OFF and
    // SOLID_YELLOW.
    while (values.count(gap))
        ++gap;
    for (int v : {gap, *values.rbegin() + 1, -1, 0x7FFFFFFF, 0x12345}) {
        // Skips a fixed candidate if a table should ever have it as a member.
        if (values.count(v) != 0)
            continue;
        // One side is a std::string, so this compares the characters and not the pointers.
        EXPECT_EQ(f.name(v), invalid_text()) << v;
        EXPECT_EQ(f.desc(v), invalid_text()) << v;
        EXPECT_EQ(f.valid(v), 0) << v;
    }
}

std::string case_name(const ::testing::TestParamInfo<EnumCase> &info)
{
    // The label is needed because both models have tables of the same name: led_id becomes
    // model_a_led_id and model_b_led_id.
    return std::string(facts(info.param.model).label) + "_" + info.param.table->name;
}

INSTANTIATE_TEST_SUITE_P(Tables, EnumTest, ::testing::ValuesIn(cases()), case_name);

// Single lookups as the switch description states them.
struct Lookup {
    Model model;
    const char *function; // <enum>_name, _desc or _valid
    int value;
    const char *text; // for _name and _desc
    int valid;        // for _valid
};

TEST(EnumLookups, AsTheSwitchDescriptionGivesThem)
{
    // These rows spell out their values by hand instead of taking them from the tables above, so a
    // slip in numbering or order there does not carry over. They include both edges of a range,
    // such as master_cpld_reg 0, 20 and 21 on model B. The 0x30 rows show that ON and DOT together
    // are not split into their bits: a value must equal a member to have a name.
    const Lookup lookups[] = {
        {Model::b, "master_cpld_reg_name", 7, "LED_CONTROL_1", 0},
        {Model::b, "slave_cpld_reg_name", 10, "BOARD_REVISION", 0},
        {Model::b, "master_cpld_reg_valid", 21, nullptr, 0},
        {Model::b, "master_cpld_reg_valid", 0, nullptr, 0},
        {Model::b, "master_cpld_reg_valid", 20, nullptr, 1},
        {Model::b, "led_id_name", 1, "SYSTEM", 0},
        {Model::b, "led_id_name", 4, "MASTER", 0},
        {Model::b, "led_oid_name", 0x05000002, "POWER", 0},
        {Model::b, "led_id_valid", 8, nullptr, 1},
        {Model::b, "led_id_valid", 9, nullptr, 0},
        {Model::b, "thermal_id_name", 9, "PSU1", 0},
        {Model::b, "thermal_oid_name", 0x02000007, "NIC", 0},
        {Model::b, "thermal_id_desc", 3, "None", 0},
        {Model::b, "thermal_id_desc", 0, "-invalid value for enum type 'thermal_id'", 0},
        {Model::b, "master_master_led_state_name", 1, "SOLID_GREEN", 0},
        {Model::b, "master_power_led_state_name", 0x06, "BLINKING_YELLOW", 0},
        {Model::b, "master_system_led_state_name", 0x60, "BLINKING_YELLOW", 0},
        {Model::b, "master_fan_led_state_name", 0x18, "BLINKING_YELLOW", 0},
        {Model::b, "master_stack_led_state_name", 0x30,
         "-invalid value for enum type 'master_stack_led_state'", 0},
        {Model::b, "fan_id_name", 9, "-invalid value for enum type 'fan_id'", 0},
        {Model::b, "fan_id_valid", 0, nullptr, 0},
        {Model::a, "fan_id_name", 9, "-invalid value for enum type 'fan_id'", 0},
        {Model::a, "fan_id_valid", 0, nullptr, 0},
        {Model::a, "led_oid_name", 0x05000003, "POWER", 0},
        {Model::a, "led_id_valid", 8, nullptr, 1},
        {Model::a, "led_id_valid", 9, nullptr, 0},
        {Model::a, "thermal_id_desc", 3, "None", 0},
        {Model::a, "thermal_id_desc", 0, "-invalid value for enum type 'thermal_id'", 0},
        {Model::a, "master_stack_led_state_name", 0x30,
         "-invalid value for enum type 'master_stack_led_state'", 0},
        {Model::a, "master_fan_led_state_name", 0x18, "BLINKING_YELLOW", 0},
        {Model::a, "master_master_led_state_name", 1, "OFF", 0},
        {Model::a, "master_health_led_state_name", 6, "BLINKING_AMBER", 0},
        {Model::a, "master_power_led_state_name", 0x60, "SOLID_GREEN", 0},
        {Model::a, "master_cpld_reg_name", 0, "-invalid value for enum type 'master_cpld_reg'", 0},
        {Model::a, "sys_cpld_reg_name", 6, "THERMAL_SENSOR", 0},
        {Model::b, "sys_cpld_reg_name", 6, "THERMAL_SENSOR", 0},
        {Model::a, "sys_cpld_reg_valid", 7, nullptr, 0},
        {Model::b, "sys_cpld_reg_valid", 7, nullptr, 0},
    };
    for (const Lookup &l : lookups) {
        const Library &lib = library(l.model);
        const std::string fn = l.function;
        // A row with text calls a _name or _desc function; a row without it calls a _valid
        // function. The two have different return types, so the symbol must be cast to the
        // matching one, and the row's other field is ignored.
        if (l.text != nullptr) {
            auto f = lib.fn<const char *(*)(int)>(fn);
            // Stops here when the symbol is missing, since the next line calls through the
            // pointer.
            ASSERT_NE(f, nullptr) << fn;
            EXPECT_STREQ(f(l.value), l.text) << fn << "(" << l.value << ")";
        } else {
            auto f = lib.fn<int (*)(int)>(fn);
            ASSERT_NE(f, nullptr) << fn;
            EXPECT_EQ(f(l.value), l.valid) << fn << "(" << l.value << ")";
        }
    }
    // "MASK" gives the mask.
    auto value =
        library(Model::b).fn<int (*)(const char *, int *, int)>("master_system_led_state_value");
    ASSERT_NE(value, nullptr);
    int mask = 0;
    EXPECT_EQ(value("MASK", &mask, 0), 0);
    EXPECT_EQ(mask, 0x60);
    // A name gives its value whatever the third argument.
    auto slave_value =
        library(Model::a).fn<int (*)(const char *, int *, int)>("slave_cpld_reg_value");
    ASSERT_NE(slave_value, nullptr);
    int reg = 0;
    EXPECT_EQ(slave_value("SFP_MOD_ABS_1_8", &reg, 12345), 0);
    // The first group of the first run, which sfp_run numbers from 2.
    EXPECT_EQ(reg, 2);
}

TEST(EnumLookups, BothLibrariesRunTheSharedSystemCpldTable)
{
    size_t runs = 0;
    // The comparison adds 1 for each case that uses the table and 0 for the others.
    for (const EnumCase &c : cases())
        runs += std::string(c.table->name) == "sys_cpld_reg";
    // One case per model, so the number rises when a model joins the list.
    EXPECT_EQ(runs, 2u);
}

TEST(EnumLookups, EachModelHasItsOwnStatusLedField)
{
    // Model B has a system LED where model A has a health LED.
    for (const char *s : {"_map", "_desc_map", "_name", "_value", "_desc", "_valid"}) {
        // Uses symbol() and not fn(), because fn() would record a failure for the very absence
        // that is expected here. That model A does have the health LED table is covered by its own
        // cases in EnumTest.
        EXPECT_EQ(library(Model::b).symbol(std::string("master_health_led_state") + s), nullptr)
            << s;
        EXPECT_NE(library(Model::b).symbol(std::string("master_system_led_state") + s), nullptr)
            << s;
        EXPECT_EQ(library(Model::a).symbol(std::string("master_system_led_state") + s), nullptr)
            << s;
    }
}

} // namespace
} // namespace tarn_test
