// Where this build put the programs that the EEPROM tests run. The values
// are generated for each build (build_paths.cpp in the build tree), so that
// the test code itself compiles alike in every build.
#pragma once

namespace eeprom_test::build
{

extern const char *const chassis_sim;
extern const char *const over_2k;
extern const char *const up_to_256;

} // namespace eeprom_test::build
