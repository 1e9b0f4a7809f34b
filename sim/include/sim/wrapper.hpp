// A program that builds a chassis needs the preload libraries in front of
// the C library's: one started without them (a benchmark run by hand)
// starts itself again under the build's vexa-sim-wrapper.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexa::sim
{

// Returns when the preload libraries are loaded; otherwise runs the program
// again under `wrapper` with the same arguments (and exits with 1 when that
// cannot be done).
inline void restart_under_wrapper(int argc, char **argv, const char *wrapper)
{
    const char *preload = std::getenv("LD_PRELOAD");
    if (preload != nullptr && std::strstr(preload, "umockdev-preload") != nullptr)
        return;
    std::vector<char *> args;
    args.push_back(const_cast<char *>(wrapper));
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(wrapper, args.data());
    std::perror(wrapper);
    std::exit(1);
}

} // namespace vexa::sim
