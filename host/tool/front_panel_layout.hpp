// Where each model's units sit in its picture: one table per model. The
// cages themselves come from the board's port banks (host::BoardUnits):
// every bank is a block of cages in two rows, numbered as the faceplate is
// labelled (odd numbers in the top row, even ones below them), the blocks
// side by side in the banks' order with a gap between blocks and a wider one
// where the cages change kind. A model's table gives the size of its cages,
// the width of the LED block left of them and where each front LED sits with
// the text printed beside it. A fan-tray LED sits on its tray in the rear
// view; an LED that neither places is drawn at the end of the LED block.
#pragma once

#include "library_lookup.hpp"

#include <span>
#include <string_view>

namespace vexa::tool::panel
{

struct CageShape {
    host::CageKind kind;
    const char *name; // "SFP+", as the cage's title names its kind
    int width, height;
    int pitch; // from one column of the block to the next
};

// An LED of the front panel: its centre in faceplate coordinates.
struct LedPlace {
    int led;
    const char *label;
    int x, y;
};

struct Layout {
    const char *model; // host::ModelRow::name
    std::span<const CageShape> shapes;
    int led_block_width;
    std::span<const LedPlace> leds;
    int bank_gap;
    int kind_gap;
};

// The table of the model (by its --model name), or the plain one of a
// platform the host has no table for.
const Layout &layout_of(std::string_view model);

// The shape of a kind of cage in a layout (the layout's first when it has
// none of the kind).
const CageShape &shape_of(const Layout &layout, host::CageKind kind);

} // namespace vexa::tool::panel
