// Rate limiter over a virtual time: every admitted event uses interval
// microseconds of allowance; burst events may run ahead of the clock.

#include "hux/ratelimiter.h"

#include <cstddef>

// Admits or refuses events by one number, virtual_time, which each admitted event pushes forward
// by interval. An event passes while virtual_time is at most burst intervals past now; a refused
// one changes nothing. The update is a plain read and write, so threads sharing a limiter must
// serialise their calls.
static_assert(offsetof(hux_ratelimiter, interval) == 0);
static_assert(offsetof(hux_ratelimiter, burst) == 8);
static_assert(offsetof(hux_ratelimiter, virtual_time) == 16);
static_assert(offsetof(hux_ratelimiter, time_fn) == 24);
static_assert(sizeof(hux_ratelimiter) == 32);

extern "C" {

HUX_API void hux_ratelimiter_init(hux_ratelimiter *limiter, uint64_t interval, uint64_t burst,
                                  hux_ratelimiter_time_f time_fn)
{
    if (limiter == nullptr)
        return;
    *limiter = {};
    limiter->interval = interval;
    limiter->burst = burst;
    limiter->time_fn = time_fn;
}

HUX_API uint64_t hux_ratelimiter_next_allowed_time(const hux_ratelimiter *limiter)
{
    if (limiter == nullptr)
        return 0;
    uint64_t ahead = limiter->burst * limiter->interval;
    return limiter->virtual_time > ahead ? limiter->virtual_time - ahead : 0;
}

HUX_API int hux_ratelimiter_limit(hux_ratelimiter *limiter, uint64_t now)
{
    if (limiter == nullptr)
        return -1;
    // A now of 0 means "ask time_fn"; without a time_fn it is taken as the time 0.
    if (now == 0 && limiter->time_fn != nullptr)
        now = limiter->time_fn();
    if (now < hux_ratelimiter_next_allowed_time(limiter))
        return -1;
    // An idle limiter catches up with now, so unused time is not saved up. With interval 100 and
    // burst 2, three calls at 1000 move virtual_time to 1100, 1200 and 1300; a fourth is refused
    // until 1300 - 200 = 1100.
    if (limiter->virtual_time < now)
        limiter->virtual_time = now;
    limiter->virtual_time += limiter->interval;
    return 0;
}

} // extern "C"
