#include "hardware_lock.hpp"

#include "log_output.hpp"
#include "platform.hpp"

#include "vexa/shlock.h"

#include <fcntl.h>
#include <linux/nsfs.h>
#include <sys/ioctl.h>
#include <sys/shm.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// CAP_IPC_OWNER in the effective set. Being root is not enough: a service
// may run as root with its capabilities dropped.
bool has_ipc_owner_capability()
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

// Whether the capabilities of this process's user namespace count for its
// System V IPC namespace: not when the IPC namespace belongs to a user
// namespace above it (a container that shares the host's IPC objects),
// which the kernel reports as EPERM. A kernel that cannot tell (ENOTTY) is
// taken at its word.
bool capabilities_reach_ipc_namespace()
{
    const int ipc = ::open("/proc/self/ns/ipc", O_RDONLY | O_CLOEXEC);
    if (ipc < 0)
        return true;
    const int owner = ::ioctl(ipc, NS_GET_USERNS);
    const int err = errno;
    ::close(ipc);
    if (owner >= 0)
        ::close(owner);
    return owner >= 0 || err != EPERM;
}

// Empty when this process may attach the lock's segment, which is made
// without permission bits, else why not. An existing segment is tried; a
// missing one is made by the library on the first take, which stops the
// process when it cannot attach it, so the privilege is checked first.
std::string why_not_lockable()
{
    if (!has_ipc_owner_capability() || !capabilities_reach_ipc_namespace())
        return "System V shared memory key 0xf00df00d needs root or CAP_IPC_OWNER";
    const int id = ::shmget(static_cast<key_t>(SHLOCK_GLOBAL_KEY), 0, 0);
    if (id < 0)
        return {};
    void *at = ::shmat(id, nullptr, 0);
    if (at == reinterpret_cast<void *>(-1))
        return std::string("cannot attach System V shared memory key 0xf00df00d: ") +
               std::strerror(errno);
    ::shmdt(at);
    return {};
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
    static const std::string refusal = why_not_lockable();
    if (!refusal.empty()) {
        say_once(refusal);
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
