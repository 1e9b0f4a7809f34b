// The kinds of device on a simulated bus, by the one name that a dump
// ("vexa-platform dump") writes in its "device" member and that the virtual
// chassis reads in a dump's "device" and in a scenario's "type". Names only,
// no code: the program that writes dumps includes this header without
// linking the simulator, so that what it writes is what the simulator reads.
#pragma once

#include <string_view>

namespace vexa::sim::device_kind
{

// Serial EEPROM of the 24Cxx family.
inline constexpr std::string_view eeprom = "eeprom";
// Register file with byte registers: a CPLD, a module memory.
inline constexpr std::string_view cpld = "cpld";
// The board's temperature chip with a byte register per channel in whole
// degrees (model B).
inline constexpr std::string_view sensor_chip = "sensor-chip";
// TMP75/LM75 temperature sensor.
inline constexpr std::string_view tmp75 = "tmp75";
// PMBus power supply.
inline constexpr std::string_view pmbus = "pmbus";
// I2C multiplexers (in scenarios; a dump records the devices behind them).
inline constexpr std::string_view pca9547 = "pca9547";
inline constexpr std::string_view pca9548 = "pca9548";

} // namespace vexa::sim::device_kind
