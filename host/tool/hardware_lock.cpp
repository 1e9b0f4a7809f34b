#include "hardware_lock.hpp"

#include "log_output.hpp"
#include "platform.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace vexa::tool
{

namespace
{

// Locks this thread holds, the outermost one taking the mutex; whether it
// did, and how often it has.
thread_local int depth = 0;
thread_local bool mutex_taken = false;
thread_local unsigned long takes = 0;

constexpr int cap_ipc_owner = 15;

// Whether the process may attach a System V segment whatever its
// permission bits: CAP_IPC_OWNER in the effective set. Being root is not
// enough (a service may run as root with its capabilities dropped).
bool may_bypass_ipc_permissions()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("CapEff:", 0) == 0) {
            const unsigned long long caps = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (caps >> cap_ipc_owner) & 1u;
        }
    return geteuid() == 0;
}

void say_once(const std::string &why)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    log_message(Severity::warning, "not taking the switch's hardware lock (" + why +
                                       "); other programs on this switch may interleave with "
                                       "this one");
}

} // namespace

HardwareLock::HardwareLock(const Platform &platform)
{
    if (depth++ > 0)
        return;
    static const bool privileged = may_bypass_ipc_permissions();
    if (!privileged) {
        say_once("System V shared memory key 0xf00df00d needs root or CAP_IPC_OWNER");
        return;
    }
    auto take = platform.maybe<int (*)()>("vexa_shlock_global_take");
    auto give = platform.maybe<int (*)()>("vexa_shlock_global_give");
    if (take == nullptr || give == nullptr) {
        say_once(platform.driver().path() + " does not export vexa_shlock_global_take/give");
        return;
    }
    // Stops the process with the library's message when the lock cannot be
    // attached or taken; a dead holder's lock is taken over.
    take();
    give_ = give;
    mutex_taken = true;
    ++takes;
}

HardwareLock::~HardwareLock()
{
    if (--depth == 0 && give_ != nullptr) {
        mutex_taken = false;
        give_();
    }
}

bool HardwareLock::held()
{
    return depth > 0;
}

bool HardwareLock::mutex_held()
{
    return mutex_taken;
}

unsigned long HardwareLock::times_taken()
{
    return takes;
}

} // namespace vexa::tool
