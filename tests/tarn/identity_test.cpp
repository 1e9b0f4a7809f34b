// Identity, start-up, configuration table and object list of both driver
// libraries, one table of cases run against each: the module code is the
// same shape on both models and the object-list code the same source.
#include "vexa_test/models.hpp"

#include "hux/log.h"

#include <array>
#include <cstdint>

namespace tarn_test
{
namespace
{

using IdentityTest = ModelTest;

// Each entry point is looked up by name at run time and cast to the signature written here, so the
// compiler cannot catch a mismatch with the library; the null checks come before the first call
// through each pointer.
TEST_P(IdentityTest, PlatformNameVersionAndCommandShellHook)
{
    auto platform_get = lib().fn<const char *(*)()>("vexa_sysi_platform_get");
    ASSERT_NE(platform_get, nullptr);
    EXPECT_STREQ(platform_get(), model().platform);
    EXPECT_EQ(platform_get(), platform_get()); // a constant text
    // This symbol is data, not a function: its address is taken as a pointer to a 32-bit integer
    // and read directly.
    auto version = static_cast<const int32_t *>(lib().symbol("__vexa_platform_version__"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(*version, 1);
    auto ruvo = lib().fn<void *(*)()>(std::string(model().module) + "_ruvo_node_create");
    ASSERT_NE(ruvo, nullptr);
    EXPECT_EQ(ruvo(), nullptr);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(IdentityTest, ModulesInitRunsBothModulesAndRegistersTheirLogsOnce)
{
    auto modules_init = lib().fn<int (*)()>("hux_modules_init");
    auto find = lib().fn<hux_log *(*)(const char *)>("hux_log_find");
    auto list = lib().fn<hux_log *(*)()>("hux_log_list");
    ASSERT_TRUE(modules_init && find && list);
    const std::string module = model().module;
    // Must stay ahead of the first modules_init call, since start-up is what puts the module's log
    // in the registry.
    EXPECT_EQ(find(module.c_str()), nullptr); // nothing registered before start-up
    EXPECT_EQ(modules_init(), 2);
    // Compares addresses, not names: the registry has to hand back the library's own exported log
    // object.
    EXPECT_EQ(find(module.c_str()), lib().symbol("__hux_log_" + module + "__"));
    EXPECT_NE(find("vexalib"), nullptr);
    // The second start-up returns 2 again, so the result does not tell a first run from a repeated
    // one; only the list walk below shows that nothing was registered twice.
    EXPECT_EQ(modules_init(), 2);
    int entries = 0;
    // Counts by walking the list because a lookup by name would look the same with one entry or
    // two. The comparison adds 1 for each match.
    for (hux_log *l = list(); l != nullptr; l = l->next)
        entries += std::string(l->name) == module;
    EXPECT_EQ(entries, 1);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(IdentityTest, ConfigurationTableInTheModelsOwnOrder)
{
    const std::string module = model().module;
    auto table = static_cast<const hux_config_setting *>(lib().symbol(module + "_config_settings"));
    ASSERT_NE(table, nullptr);
    std::vector<std::pair<std::string, std::string>> rows;
    // The table carries no length; a row with a null name ends it.
    for (const hux_config_setting *row = table; row->name != nullptr; ++row)
        rows.emplace_back(row->name, row->value);
    // Vector equality covers order and count as well as the texts.
    EXPECT_EQ(rows, model().config);

    auto show = lib().fn<int (*)(hux_pvs *)>(module + "_config_show");
    ASSERT_NE(show, nullptr);
    LibraryStream out(lib());
    // The 12 is written out for both models and not derived from the expected rows.
    EXPECT_EQ(show(out.get()), 12);
    std::string expected;
    for (const auto &[key, value] : model().config)
        expected += key + " = " + value + "\n";
    EXPECT_EQ(out.text(), expected);
}

TEST_P(IdentityTest, ConfigurationLookupIsExactAndCaseSensitive)
{
    const std::string module = model().module;
    auto lookup = lib().fn<const char *(*)(const char *)>(module + "_config_lookup");
    ASSERT_NE(lookup, nullptr);
    for (const auto &[key, value] : model().config)
        EXPECT_STREQ(lookup(key.c_str()), value.c_str()) << key;
    // Takes as many characters of a real key as the module name has, so x86_64_tarn_m71_q5 gives
    // the first 18. Every key built below relies on that prefix.
    const std::string prefix = model().config.front().first.substr(0, module.size());
    std::string lower = prefix + "_CONFIG_SYS_FAN_RPM_MAX";
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lookup(lower.c_str()), nullptr);
    // Stops short of the _MAX ending, so a lookup that compared only the leading characters would
    // wrongly match.
    EXPECT_EQ(lookup((prefix + "_CONFIG_SYS_FAN_RPM").c_str()), nullptr);
    EXPECT_EQ(lookup(""), nullptr);
    EXPECT_EQ(lookup(nullptr), nullptr);
    // The other model's keys are not this module's.
    const ModelFacts &other = facts(GetParam() == Model::a ? Model::b : Model::a);
    EXPECT_EQ(lookup(other.config.front().first.c_str()), nullptr);
}

TEST_P(IdentityTest, ObjectListFillsExactlyTheCapacityOfItsLength)
{
    auto oids_get = lib().fn<int (*)(oid *, int)>("vexa_sysi_oids_get");
    ASSERT_NE(oids_get, nullptr);
    const std::vector<oid> &objects = model().objects;
    const int n = static_cast<int>(objects.size());
    // The fill value differs from zero, so an entry the library skipped cannot pass for one it
    // cleared.
    std::vector<oid> table(objects.size(), 0xdeadbeef);
    EXPECT_EQ(oids_get(table.data(), n), ST_OK);
    EXPECT_EQ(table, objects);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(IdentityTest, ObjectListInALargerTableIsFollowedByZeros)
{
    auto oids_get = lib().fn<int (*)(oid *, int)>("vexa_sysi_oids_get");
    ASSERT_NE(oids_get, nullptr);
    std::vector<oid> table(100, 0xdeadbeef);
    EXPECT_EQ(oids_get(table.data(), 100), ST_OK);
    // Past the last object, zero is required rather than the fill value, so the library has to
    // clear the rest of the table.
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(table[i], i < model().objects.size() ? model().objects[i] : 0u)
            << "entry " << i + 1;
}

TEST_P(IdentityTest, ObjectListInASmallerTableWritesOnlyWhatFits)
{
    auto oids_get = lib().fn<int (*)(oid *, int)>("vexa_sysi_oids_get");
    ASSERT_NE(oids_get, nullptr);
    for (int capacity : {1, 5, static_cast<int>(model().objects.size()) - 1}) {
        // Four spare entries keep a write past the capacity inside the vector, where the loop sees
        // it. With capacity 5, entries 0 to 4 hold objects and entry 5 onwards keeps the fill.
        std::vector<oid> table(model().objects.size() + 4, 0xdeadbeef);
        // A cut list still returns ST_OK, so the status does not tell a caller that objects were
        // left out.
        EXPECT_EQ(oids_get(table.data(), capacity), ST_OK);
        for (size_t i = 0; i < table.size(); ++i) {
            oid expected = i < static_cast<size_t>(capacity) ? model().objects[i] : 0xdeadbeef;
            EXPECT_EQ(table[i], expected) << "capacity " << capacity << " entry " << i + 1;
        }
    }
    std::array<oid, 2> untouched = {0xdeadbeef, 0xdeadbeef};
    // Zero and negative capacities, and a null table, are accepted with ST_OK and write nothing.
    EXPECT_EQ(oids_get(untouched.data(), 0), ST_OK);
    EXPECT_EQ(oids_get(untouched.data(), -5), ST_OK);
    EXPECT_EQ(oids_get(nullptr, 23), ST_OK);
    EXPECT_EQ(untouched[0], 0xdeadbeefu);
}

INSTANTIATE_TEST_SUITE_P(Models, IdentityTest, ::testing::ValuesIn(models()), model_label);

TEST(ModelBObjects, SensorSevenBeforeTheFirstFan)
{
    // Positions 7 and 8 of model B's list: the NIC sensor, then fan 1.
    auto oids_get = library(Model::b).fn<int (*)(oid *, int)>("vexa_sysi_oids_get");
    ASSERT_NE(oids_get, nullptr);
    std::array<oid, 23> table{};
    EXPECT_EQ(oids_get(table.data(), 23), ST_OK);
    // Indexes are one less than positions. The last two checks pin 0x05000001 at index 15 and
    // 0x05000008 at index 22, exactly the room eight consecutive numbers need.
    EXPECT_EQ(table[6], 0x02000007u);
    EXPECT_EQ(table[7], 0x03000001u);
    EXPECT_EQ(table[13], 0x04000001u);
    EXPECT_EQ(table[15], 0x05000001u);
    EXPECT_EQ(table[22], 0x05000008u);
}

} // namespace
} // namespace tarn_test
