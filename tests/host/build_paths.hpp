// Where this build put the programs and libraries that the tests run. The
// values are generated for each build (build_paths.cpp in the build tree),
// so that the test code itself compiles alike in every build.
#pragma once

namespace tool_test::build
{

extern const char *const vexa_platform;
extern const char *const chassis_sim;
extern const char *const model_a_library;
extern const char *const model_b_library;
extern const char *const fwd_agent;
extern const char *const debug_plugin;
extern const char *const lock_holder;

} // namespace tool_test::build
