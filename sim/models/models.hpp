// The switch models of the virtual chassis, one row each: the name that
// chassis-sim's --model takes, the platform name the system EEPROM holds
// (and a dump records), and the layout the chassis is built from. A model
// more is its value of Model, one row here and one layout file.
#pragma once

#include "sim/chassis.hpp"

#include "models/layout.hpp"

#include <span>
#include <string>
#include <string_view>

namespace vexa::sim::models
{

struct Row {
    Model model;
    const char *name;            // "a", "b", "bare"
    const char *platform;        // null for the bare chassis
    const layout::Model *layout; // null for the bare chassis
};

std::span<const Row> all();
// Every Model has its row.
const Row &of(Model model);
// By --model name or by platform name; null when no row has it.
const Row *named(std::string_view name);
const Row *of_platform(std::string_view platform);
// "a, b, bare", for messages.
std::string names();

} // namespace vexa::sim::models
