// Scenario files: JSON that sets up devices, unit states, sensor values,
// module contents and faults of a chassis (format in sim/README.md).
#pragma once

#include "sim/chassis.hpp"

#include <string>

namespace vexa::sim
{

// Applies a scenario given as JSON text; throws SimError with a message that
// names the offending entry when the scenario is malformed.
void apply_scenario(Chassis &chassis, const std::string &json_text);
void apply_scenario_file(Chassis &chassis, const std::string &path);

// Reads and checks a scenario without applying it: everything but what
// depends on the chassis it is applied to (the buses and devices it needs,
// the model's units and sensors, sysfs paths). Throws SimError as
// apply_scenario() does.
void check_scenario(const std::string &json_text);

// Number from a JSON number or a "0x.." / decimal string (addresses, registers).
long parse_number(const std::string &text);

} // namespace vexa::sim
