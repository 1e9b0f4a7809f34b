// Whether a switch answers at all. On a machine without the switch's
// hardware (another machine, a switch whose I2C drivers are not loaded)
// every read of the library fails the same way, the CPLD bus's device node
// missing, and each is logged: what the tool says instead, once, is which
// node is missing and what to check, before the library is asked anything.
#pragma once

#include <string>

namespace vexa::tool
{

class Platform;

// Empty when the CPLD bus of the platform (as the host's table of models
// has it) can be opened, or when the platform is none the table knows;
// else what is wrong and what to check.
std::string missing_hardware(const Platform &platform);

} // namespace vexa::tool
