// Where this build put the programs that the simulator's tests run. The
// values are generated for each build (build_paths.cpp in the build tree),
// so that the test code itself compiles alike in every build.
#pragma once

namespace sim_test::build
{

extern const char *const chassis_sim;
extern const char *const vexa_platform;
extern const char *const plain_rw;
extern const char *const sysfs_store;
extern const char *const sim_preload;

} // namespace sim_test::build
