// The simulator's one lock.
#include "sim/device.hpp"

namespace vexa::sim
{

std::recursive_mutex &sim_lock()
{
    static std::recursive_mutex lock;
    return lock;
}

} // namespace vexa::sim
