#include "front_panel_layout.hpp"

namespace vexa::tool::panel
{

namespace
{

using host::CageKind;

// clang-format off
// Model A: the status LEDs at the left, 48 SFP+ cages in six blocks of
// eight, then the six QSFP cages in one block.
constexpr CageShape model_a_shapes[] = {
    // kind            name    width height pitch
    {CageKind::sfp,  "SFP+",  30,   22,    36},
    {CageKind::qsfp, "QSFP",  42,   22,    48},
};
constexpr LedPlace model_a_leds[] = {
    // LED label   x   y
    {1,  "MST",   18, 26},
    {2,  "HLTH",  18, 48},
    {3,  "PWR",   18, 70},
    {4,  "FAN",   66, 26},
    {5,  "LOC",   66, 48},
};

// Model B: the status LEDs at the left, 32 QSFP cages in four blocks of
// eight.
constexpr CageShape model_b_shapes[] = {
    {CageKind::qsfp, "QSFP",  42,   22,    48},
};
constexpr LedPlace model_b_leds[] = {
    {1,  "SYS",   18, 26},
    {2,  "PWR",   18, 48},
    {3,  "FAN",   18, 70},
    {4,  "MST",   66, 26},
    {5,  "LOC",   66, 48},
};

// A platform without a table of its own: its ports as cages of one size, its
// LEDs in the order of their numbers.
constexpr CageShape plain_shapes[] = {
    {CageKind::sfp,  "port",  30,   22,    36},
    {CageKind::qsfp, "QSFP",  42,   22,    48},
};

constexpr Layout layouts[] = {
    // model shapes           LED block  LEDs          bank gap  kind gap
    {"a",    model_a_shapes,  112,       model_a_leds, 12,       30},
    {"b",    model_b_shapes,  112,       model_b_leds, 12,       30},
};
constexpr Layout plain = {"",  plain_shapes,    112,       {},           12,       30};
// clang-format on

} // namespace

const Layout &layout_of(std::string_view model)
{
    for (const Layout &l : layouts)
        if (model == l.model)
            return l;
    return plain;
}

const CageShape &shape_of(const Layout &layout, host::CageKind kind)
{
    for (const CageShape &s : layout.shapes)
        if (s.kind == kind)
            return s;
    return layout.shapes.front();
}

} // namespace vexa::tool::panel
