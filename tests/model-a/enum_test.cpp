// The C identifiers of model A's public headers carry the values of the
// hardware description. (The enumeration tables and their families run in
// the family's tables of cases, tests/tarn/enum_test.cpp.)
#include <gtest/gtest.h>

#include "x86_64_tarn_m71_q5/cpld_fields.h"
#include "x86_64_tarn_m71_q5/cpld_regs.h"
#include "x86_64_tarn_m71_q5/object_ids.h"

namespace
{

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
