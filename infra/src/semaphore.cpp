// Counting semaphores: POSIX unnamed semaphore or eventfd back end.

#include "hux/semaphore.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "hux/memory.h"
#include "hux/time.h"

// The record is part of the interface: callers may look at fd.
static_assert(offsetof(hux_sem, posix_sem) == 0);
static_assert(offsetof(hux_sem, fd) == sizeof(sem_t));
static_assert(sizeof(hux_sem) == 40);

namespace
{

constexpr long nsecs_per_sec = 1000000000L;
constexpr uint64_t usecs_per_sec = 1000000U;

// The fd field doubles as the tag of the back end: hux_sem_create_flags stores a descriptor of 0
// or more for eventfd and -1 for POSIX. It must keep its value until the semaphore is destroyed,
// or calls would go to the wrong back end.
bool uses_efd(const hux_sem *sem)
{
    return sem->fd >= 0;
}

// Public functions that receive a semaphore call this first, because uses_efd reads through the
// pointer.
void check_sem(const hux_sem *sem, const char *operation, const char *file, int line)
{
    if (sem == nullptr) {
        hux_die(operation, file, line,
                "assertion failed: 'sem != NULL': null semaphore passed to  %s", operation);
    }
}

// Timed take on the eventfd: poll for input, then read one count. Another
// thread may read the count between our poll and our read; then we wait
// again for whatever is left of the limit.
int timeout_efd__(hux_sem *sem, uint64_t usecs)
{
    if (!uses_efd(sem)) {
        hux_die(__func__, __FILE__, __LINE__,
                "assertion failed: 'USES_EFD(sem)': timeout_efd__ called when efd is not valid.");
    }
    // Taken before the first poll, so that all retries together count against one limit.
    const uint64_t start = hux_time_monotonic();
    // A limit of 0 means no limit, and poll waits forever on a timeout of -1.
    int timeout_ms = usecs == 0 ? -1 : static_cast<int>(usecs / 1000);
    for (;;) {
        struct pollfd pfd = {sem->fd, POLLIN, 0};
        const int rv = poll(&pfd, 1, timeout_ms);
        if (rv == 0) {
            return -1;
        }
        if (rv == 1 && (pfd.revents & POLLIN) != 0) {
            uint64_t value = 0;
            // The descriptor is non-blocking, so when another thread has taken the count first,
            // this read fails at once instead of blocking past the limit, and control falls
            // through to the time check below.
            if (read(sem->fd, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) {
                return 0;
            }
        } else if (rv < 0 && errno != EINTR) {
            hux_die(__func__, __FILE__, __LINE__, "Unexpected return value from poll(): %s",
                    strerror(errno));
        }
        // Without a limit timeout_ms stays -1 and there is no time to work out.
        if (usecs == 0) {
            continue;
        }
        const uint64_t now = hux_time_monotonic();
        if (now - start >= usecs) {
            return -1;
        }
        // Rounds the rest up to whole milliseconds, so that a last fraction does not become a zero
        // timeout that makes poll spin. With 1500 microseconds left, (1500 + 999) / 1000 gives 2;
        // with 1 left it gives 1.
        timeout_ms = static_cast<int>((start + usecs - now + 999) / 1000);
    }
}

int take_posix(hux_sem *sem)
{
    for (;;) {
        if (sem_wait(&sem->posix_sem) == 0) {
            return 0;
        }
        // Saved at once, since later library calls may change errno.
        const int err = errno;
        // A signal handler ended the wait without a count being taken, so the wait starts again.
        if (err == EINTR) {
            continue;
        }
        if (err == EINVAL) {
            hux_die("hux_sem_take", __FILE__, __LINE__,
                    "Invalid or corrupted semaphore in hux_sem_take().");
        }
        hux_die("hux_sem_take", __FILE__, __LINE__,
                "Unhandled error condition in hux_sem_take(): errno=%s", strerror(err));
    }
}

// Timed take on the POSIX semaphore; its deadline is on the wall clock.
int timeout_sem__(hux_sem *sem, uint64_t usecs)
{
    if (uses_efd(sem)) {
        hux_die(__func__, __FILE__, __LINE__,
                "assertion failed: '!USES_EFD(sem)': timout_sem__ called while EFD in use.");
    }
    // Zero means no limit here too, as in timeout_efd__, so both back ends treat it alike.
    if (usecs == 0) {
        return take_posix(sem);
    }
    struct timespec deadline = {};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(usecs / usecs_per_sec);
    deadline.tv_nsec += static_cast<long>(usecs % usecs_per_sec) * 1000L;
    // sem_timedwait rejects a tv_nsec of a full second or more. Both addends are below one second,
    // so one carry is enough: 0.7 s on the clock plus a limit of 1500000 microseconds gives 1 s
    // and 1200000000 ns, which becomes 2 s and 200000000 ns.
    if (deadline.tv_nsec >= nsecs_per_sec) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= nsecs_per_sec;
    }
    for (;;) {
        if (sem_timedwait(&sem->posix_sem, &deadline) == 0) {
            return 0;
        }
        const int err = errno;
        if (err == ETIMEDOUT) {
            return -1;
        }
        // The deadline is absolute, so a retry after a signal does not lengthen the wait.
        if (err == EINTR) {
            continue;
        }
        if (err == EINVAL) {
            hux_die("hux_sem_take_timeout", __FILE__, __LINE__,
                    "Invalid or corrupted semaphore or the timespec was invalid in "
                    "hux_sem_take_timeout().");
        }
        // hux_die prints its text on standard error with the plain printf rules,
        // so the error text is formatted here rather than by a typed conversion.
        hux_die("hux_sem_take_timeout", __FILE__, __LINE__,
                "Unhandled error condition in hux_sem_take() for errno=%s", strerror(err));
    }
}

} // namespace

extern "C" {

HUX_API hux_sem *hux_sem_create_flags(int count, uint32_t flags)
{
    auto *sem = static_cast<hux_sem *>(hux_zmalloc(sizeof(hux_sem)));
    if ((flags & HUX_SEM_F_EFD) != 0) {
        // EFD_SEMAPHORE makes each read take a single count instead of the whole value.
        // EFD_NONBLOCK is what timeout_efd__ relies on when it loses a race for the count.
        sem->fd = eventfd(static_cast<unsigned int>(count), EFD_NONBLOCK | EFD_SEMAPHORE);
        if (sem->fd < 0) {
            hux_die(__func__, __FILE__, __LINE__, "eventfd() failed - %s", strerror(errno));
        }
    } else {
        // Has to be set explicitly: 0 is a valid descriptor number, so uses_efd would take a
        // zeroed fd for an eventfd.
        sem->fd = -1;
        sem_init(&sem->posix_sem, 0, static_cast<unsigned int>(count));
    }
    return sem;
}

HUX_API hux_sem *hux_sem_create(int count)
{
    return hux_sem_create_flags(count, 0);
}

HUX_API void hux_sem_destroy(hux_sem *sem)
{
    check_sem(sem, "hux_sem_destroy", __FILE__, __LINE__);
    if (uses_efd(sem)) {
        close(sem->fd);
    } else {
        sem_destroy(&sem->posix_sem);
    }
    hux_free(sem);
}

HUX_API int hux_sem_take(hux_sem *sem)
{
    check_sem(sem, "hux_sem_take", __FILE__, __LINE__);
    if (uses_efd(sem)) {
        return timeout_efd__(sem, 0);
    }
    return take_posix(sem);
}

HUX_API int hux_sem_take_timeout(hux_sem *sem, uint64_t usecs)
{
    check_sem(sem, "hux_sem_take_timeout", __FILE__, __LINE__);
    return uses_efd(sem) ? timeout_efd__(sem, usecs) : timeout_sem__(sem, usecs);
}

HUX_API int hux_sem_give(hux_sem *sem)
{
    check_sem(sem, "hux_sem_give", __FILE__, __LINE__);
    if (uses_efd(sem)) {
        const uint64_t one = 1;
        // A successful give returns 8 here, the bytes written, but 0 on the POSIX path below; a
        // failure is -1 on both.
        return static_cast<int>(write(sem->fd, &one, sizeof one));
    }
    return sem_post(&sem->posix_sem);
}

} // extern "C"
