/* How long one end of the relay looks for the other end's next message
 * before it sleeps in recv().
 *
 * Looking saves a wake-up on each side per request when both ends have a
 * processor to themselves. Where they share one (a single processor, or a
 * machine busy with other work) looking only keeps the other end from
 * running: each request then costs the whole look on both sides. So the
 * time is learned per connection: a message found while looking doubles it
 * (up to RELAY_SPIN_MAX_NS), a miss halves it, below RELAY_SPIN_MIN_NS it is
 * none, and then every RELAY_SPIN_PROBE_EVERY-th wait looks briefly to find
 * out whether looking pays again. A process bound to one processor never
 * looks. */
#ifndef VEXA_SIM_RELAY_SPIN_H
#define VEXA_SIM_RELAY_SPIN_H

#include <poll.h>
#include <sched.h>
#include <stdbool.h>
#include <stdint.h>

#define RELAY_SPIN_MAX_NS 200000u
#define RELAY_SPIN_MIN_NS 8000u
#define RELAY_SPIN_PROBE_EVERY 16u

struct relay_spin {
    uint32_t budget_ns; /* the next look */
    uint32_t waits;     /* waits without looking, for the probe */
};

static inline void relay_spin_init(struct relay_spin *s)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const bool alone = sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) < 2;
    s->budget_ns = alone ? 0 : RELAY_SPIN_MAX_NS;
    s->waits = alone ? UINT32_MAX : 0;
}

/* How long to look this time (0: sleep at once). */
static inline uint32_t relay_spin_budget(struct relay_spin *s)
{
    if (s->budget_ns > 0 || s->waits == UINT32_MAX)
        return s->budget_ns;
    if (++s->waits < RELAY_SPIN_PROBE_EVERY)
        return 0;
    s->waits = 0;
    return RELAY_SPIN_MIN_NS;
}

/* Whether the descriptor has something to read (or has ended), without
 * waiting. Looking asks this, not recv(): a socket's poll reads its queue
 * without the lock that a receive takes, which the other end's send needs
 * (a receive tried over and over kept the sender spinning for the lock). */
static inline bool relay_spin_ready(int fd)
{
    struct pollfd p = {fd, POLLIN, 0};
    return poll(&p, 1, 0) != 0;
}

/* What a look of `looked` ns brought. */
static inline void relay_spin_learn(struct relay_spin *s, uint32_t looked, bool found)
{
    if (looked == 0)
        return;
    if (found) {
        const uint32_t twice = looked * 2;
        s->budget_ns = twice > RELAY_SPIN_MAX_NS ? RELAY_SPIN_MAX_NS : twice;
    } else {
        s->budget_ns = looked / 2 < RELAY_SPIN_MIN_NS ? 0 : looked / 2;
    }
}

#endif
