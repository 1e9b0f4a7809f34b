// A thermal sensor's record as its template row gives it on every tarn
// model: its identifier and description, no parent and no children, all
// four capabilities and the thresholds 45000, 55000 and 60000 millidegrees.
#pragma once

#include "vexa/records.h"
#include "vexa_test/fields.hpp"

#include <gtest/gtest.h>

namespace vexa_test
{

inline void expect_thermal_template(const thermal_info_record &info, oid id,
                                    const std::string &description)
{
    EXPECT_EQ(info.hdr.id, id);
    EXPECT_EQ(text(info.hdr.description), description);
    EXPECT_EQ(info.hdr.parent, 0u);
    for (oid child : info.hdr.children)
        EXPECT_EQ(child, 0u);
    EXPECT_EQ(info.caps, 0xFu);
    EXPECT_EQ(info.threshold_1, 45000);
    EXPECT_EQ(info.threshold_2, 55000);
    EXPECT_EQ(info.threshold_3, 60000);
}

} // namespace vexa_test
