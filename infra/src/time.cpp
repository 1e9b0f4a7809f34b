// Microsecond clocks and sleep.

#include "hux/time.h"

#include <ctime>

namespace
{

// Reads the system's monotonic, wall and per-thread processor clocks in whole microseconds,
// dropping the fraction, and sleeps for a number of microseconds.
uint64_t clock_usecs(clockid_t clock)
{
    struct timespec ts = {};
    clock_gettime(clock, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000U + static_cast<uint64_t>(ts.tv_nsec) / 1000U;
}

} // namespace

extern "C" {

HUX_API uint64_t hux_time_monotonic(void)
{
    return clock_usecs(CLOCK_MONOTONIC);
}

HUX_API uint64_t hux_time_realtime(void)
{
    return clock_usecs(CLOCK_REALTIME);
}

HUX_API uint64_t hux_time_thread(void)
{
    return clock_usecs(CLOCK_THREAD_CPUTIME_ID);
}

// Returns -1 if a signal cuts the sleep short; the time left is not reported.
HUX_API int hux_sleep_usecs(uint64_t usecs)
{
    struct timespec ts = {};
    ts.tv_sec = static_cast<time_t>(usecs / 1000000U);
    ts.tv_nsec = static_cast<long>(usecs % 1000000U) * 1000L;
    return nanosleep(&ts, nullptr);
}

} // extern "C"
