/*
 * Microsecond clocks and sleep of the runtime. Times are unsigned 64-bit
 * counts of microseconds.
 */
#ifndef HUX_TIME_H
#define HUX_TIME_H

#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

HUX_API uint64_t hux_time_monotonic(void);
HUX_API uint64_t hux_time_realtime(void);
HUX_API uint64_t hux_time_thread(void);
/* One nanosleep; an interrupted sleep is not resumed. */
HUX_API int hux_sleep_usecs(uint64_t usecs);

HUX_END_DECLS

#endif
