// Where this build put the forwarding agent and its plug-ins. The values are
// generated for each build (build_paths.cpp in the build tree), so that the
// test code of the agent-driven tests compiles alike in every build.
#pragma once

namespace agent_test::build
{

extern const char *const fwd_agent;
extern const char *const debug_plugin;
extern const char *const veth_plugin;

} // namespace agent_test::build
