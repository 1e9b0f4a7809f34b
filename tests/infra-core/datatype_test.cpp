// The datatype registry: matching, registration order, replacement, removal.

#include <cstdarg>
#include <gtest/gtest.h>

#include "hux/datatype_registry.h"
#include "hux/memory.h"

namespace
{

// The result goes back through the slot as a string from hux_strdup. to_a and to_b differ so that
// a test can tell by function pointer which record it found.
int to_a(hux_datatype_context *, va_list *, char **slot)
{
    *slot = hux_strdup("a");
    return 0;
}
int to_b(hux_datatype_context *, va_list *, char **slot)
{
    *slot = hux_strdup("b");
    return 0;
}
int from_x(hux_datatype_context *, const char *, va_list *)
{
    return 0;
}

// The registry outlives a single test, so records left behind would change what the next test
// finds and in which order.
class DatatypeRegistry : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // Each name is removed until a lookup fails. The lookup has to end the loop, because
        // unregister returns 0 even when there was nothing to remove.
        for (const char *name : {"dt_one", "dt_two", "dt_three"})
            while (hux_datatype_find(0, name) != nullptr)
                hux_datatype_unregister(0, name);
        // A second pass by conversion catches records under 'Q' whatever their name is.
        while (hux_datatype_find('Q', nullptr) != nullptr)
            hux_datatype_unregister('Q', nullptr);
    }
};

TEST_F(DatatypeRegistry, RefusesRecordsWithoutKeyOrFunction)
{
    EXPECT_EQ(hux_datatype_register_struct(nullptr), -1);
    // Conversion 0 with a null or empty name leaves no key to find the record by. The "dt_one"
    // call below has a key but neither a parser nor a formatter, and is refused as well.
    EXPECT_EQ(hux_datatype_register(0, nullptr, "d", nullptr, to_a, nullptr), -1);
    EXPECT_EQ(hux_datatype_register(0, "", "d", nullptr, to_a, nullptr), -1);
    EXPECT_EQ(hux_datatype_register(0, "dt_one", "d", nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(hux_datatype_find(0, "dt_one"), nullptr);
}

TEST_F(DatatypeRegistry, FindMatchesByConversionAndOrName)
{
    int cookie = 0;
    // This record has both keys, the next one only a name, so the lookups below can test each key
    // alone and both together.
    ASSERT_EQ(hux_datatype_register('Q', "dt_one", "first", from_x, to_a, &cookie), 0);
    ASSERT_EQ(hux_datatype_register(0, "dt_two", "second", nullptr, to_b, nullptr), 0);

    hux_datatype *one = hux_datatype_find(0, "dt_one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->conversion, 'Q');
    EXPECT_STREQ(one->desc, "first");
    EXPECT_EQ(one->from_string, from_x);
    EXPECT_EQ(one->to_string, to_a);
    EXPECT_EQ(one->cookie, &cookie);
    EXPECT_EQ(hux_datatype_find('Q', nullptr), one);
    EXPECT_EQ(hux_datatype_find('Q', ""), one);
    EXPECT_EQ(hux_datatype_find('Q', "dt_one"), one);
    // When both keys are given, both must match the same record: the name exists here but under
    // 'Q', and in the next line 'Q' exists but not with that name.
    EXPECT_EQ(hux_datatype_find('R', "dt_one"), nullptr);
    EXPECT_EQ(hux_datatype_find('Q', "dt_two"), nullptr);
    EXPECT_EQ(hux_datatype_find(0, nullptr), nullptr) << "no key at all finds nothing";
    EXPECT_EQ(hux_datatype_find(0, ""), nullptr);
    EXPECT_EQ(hux_datatype_find(0, "DT_ONE"), nullptr) << "names compare exactly";
    EXPECT_NE(hux_datatype_find(0, "dt_two"), nullptr);
}

TEST_F(DatatypeRegistry, RegistryKeepsItsOwnCopy)
{
    hux_datatype record = {nullptr, nullptr, 0, "dt_one", "mine", nullptr, to_a, nullptr};
    ASSERT_EQ(hux_datatype_register_struct(&record), 0);
    // Only the caller's struct is pointed at another text. The registered record still shows
    // "mine", so a caller may reuse or drop its struct after registering.
    record.desc = "changed later";
    hux_datatype *kept = hux_datatype_find(0, "dt_one");
    ASSERT_NE(kept, &record);
    EXPECT_STREQ(kept->desc, "mine");
}

TEST_F(DatatypeRegistry, ReRegistrationReplacesAndMovesToTheEnd)
{
    ASSERT_EQ(hux_datatype_register('Q', "dt_one", "old", nullptr, to_a, nullptr), 0);
    ASSERT_EQ(hux_datatype_register(0, "dt_two", "two", nullptr, to_a, nullptr), 0);
    // dt_three shares the conversion 'Q' with dt_one but has another name. It survives the second
    // registration of dt_one, so sharing a conversion alone does not make a record a replacement.
    ASSERT_EQ(hux_datatype_register('Q', "dt_three", "three", nullptr, to_a, nullptr), 0);
    // (Q, dt_one) again: the old record goes, the new one is appended.
    ASSERT_EQ(hux_datatype_register('Q', "dt_one", "new", nullptr, to_b, nullptr), 0);

    hux_datatype *first_q = hux_datatype_find('Q', nullptr);
    ASSERT_NE(first_q, nullptr);
    // The order was one, two, three and is now two, three, one, so the first record with 'Q' is
    // dt_three.
    EXPECT_STREQ(first_q->name, "dt_three") << "registration order after the replacement";
    hux_datatype *one = hux_datatype_find(0, "dt_one");
    ASSERT_NE(one, nullptr);
    EXPECT_STREQ(one->desc, "new");
    // The new record is the tail of the linked list: dt_three comes before it and nothing after
    // it.
    EXPECT_EQ(one->prev, hux_datatype_find(0, "dt_three"));
    EXPECT_EQ(one->next, nullptr);
}

TEST_F(DatatypeRegistry, UnregisterRemovesTheFirstMatch)
{
    ASSERT_EQ(hux_datatype_register(0, "dt_one", "one", nullptr, to_a, nullptr), 0);
    EXPECT_EQ(hux_datatype_unregister(0, "dt_one"), 0);
    EXPECT_EQ(hux_datatype_find(0, "dt_one"), nullptr);
    EXPECT_EQ(hux_datatype_unregister(0, "dt_one"), 0) << "nothing to remove is no error";
    EXPECT_EQ(hux_datatype_unregister(0, nullptr), 0);
}

} // namespace
