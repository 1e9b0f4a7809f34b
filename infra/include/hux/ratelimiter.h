/*
 * Rate limiter: admits up to burst + 1 events at one instant and then one
 * event per interval on average. Times are the caller's microseconds (a
 * monotonic clock fits); time_fn, when set, supplies the time for a call that
 * passes 0. Not locked: one owner at a time.
 */
#ifndef HUX_RATELIMITER_H
#define HUX_RATELIMITER_H

#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

typedef uint64_t (*hux_ratelimiter_time_f)(void);

typedef struct hux_ratelimiter {
    uint64_t interval;              /* microseconds per admitted event, steady state */
    uint64_t burst;                 /* events beyond the first admitted at one instant */
    uint64_t virtual_time;          /* time up to which admitted events used the allowance */
    hux_ratelimiter_time_f time_fn; /* may be null */
} hux_ratelimiter;

/* Clears the limiter and sets its values (nothing for a null limiter). */
HUX_API void hux_ratelimiter_init(hux_ratelimiter *limiter, uint64_t interval, uint64_t burst,
                                  hux_ratelimiter_time_f time_fn);
/* 0 when an event at now is admitted (and accounted); -1 when refused or for a
 * null limiter. */
HUX_API int hux_ratelimiter_limit(hux_ratelimiter *limiter, uint64_t now);
/* virtual_time - burst * interval, or 0 when negative or for a null limiter. */
HUX_API uint64_t hux_ratelimiter_next_allowed_time(const hux_ratelimiter *limiter);

HUX_END_DECLS

#endif
