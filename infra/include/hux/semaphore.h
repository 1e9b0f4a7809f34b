/*
 * Counting semaphores of the runtime, private to one process. Two back ends:
 * a POSIX unnamed semaphore, or an eventfd in semaphore mode that can also be
 * waited on with poll. Misuse and unexpected system errors end the process
 * through hux_die; only a timeout is reported to the caller.
 */
#ifndef HUX_SEMAPHORE_H
#define HUX_SEMAPHORE_H

#include <semaphore.h>
#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

/* Creation flag: back the semaphore with an eventfd instead of sem_t. */
#define HUX_SEM_F_EFD 0x1

typedef struct hux_sem {
    sem_t posix_sem; /* the counter when fd is -1 */
    int32_t fd;      /* eventfd descriptor, or -1 */
} hux_sem;

HUX_API hux_sem *hux_sem_create_flags(int count, uint32_t flags);
HUX_API hux_sem *hux_sem_create(int count);
HUX_API void hux_sem_destroy(hux_sem *sem);
HUX_API int hux_sem_take(hux_sem *sem);
/* Waits at most usecs microseconds (0: without limit); 0 taken, -1 timeout. */
HUX_API int hux_sem_take_timeout(hux_sem *sem, uint64_t usecs);
HUX_API int hux_sem_give(hux_sem *sem);

HUX_END_DECLS

#endif
