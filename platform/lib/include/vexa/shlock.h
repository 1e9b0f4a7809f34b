/*
 * Named locks shared between processes: a robust, process-shared,
 * error-checking mutex kept in a System V shared-memory segment chosen by
 * a numeric key. A lock held by a process that dies passes to the next
 * taker. Failures to create, take or give a lock stop the process.
 */
#ifndef VEXA_SHLOCK_H
#define VEXA_SHLOCK_H

#include <assert.h>
#include <pthread.h>
#include <stddef.h>
#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

#define SHLOCK_MARKER 0xDEADBEEFu
#define SHLOCK_NAME_SIZE 64
#define SHLOCK_GLOBAL_KEY ((int)0xF00DF00D)
#define SHLOCK_GLOBAL_NAME "vexa-global-lock"

/* Contents of a lock's segment (112 bytes). */
typedef struct shlock_record {
    uint32_t marker;             /* SHLOCK_MARKER once initialised */
    char name[SHLOCK_NAME_SIZE]; /* at most 63 characters */
    uint32_t init_owner;         /* thread that initialises the record (alignment gap) */
    pthread_mutex_t mutex;
} shlock_record;

static_assert(sizeof(pthread_mutex_t) == 40, "40-byte process-shared mutex");
static_assert(offsetof(shlock_record, marker) == 0, "shlock_record.marker");
static_assert(offsetof(shlock_record, name) == 4, "shlock_record.name");
static_assert(offsetof(shlock_record, init_owner) == 68, "shlock_record gap");
static_assert(offsetof(shlock_record, mutex) == 72, "shlock_record.mutex");
static_assert(sizeof(shlock_record) == 112, "shlock_record size");

/* Creates (1) or attaches (0) the segment of key; -1 on failure. */
HUX_API int vexa_shmem_create(int key, uint32_t size, void **address);

/* Creates or attaches the lock of key; a new lock gets the formatted name.
 * Returns 1 (created) or 0 (existed). */
HUX_API int vexa_shlock_create(int key, shlock_record **lock, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
HUX_API int vexa_shlock_destroy(shlock_record *lock);
HUX_API int vexa_shlock_take(shlock_record *lock);
HUX_API int vexa_shlock_give(shlock_record *lock);
HUX_API const char *vexa_shlock_name(const shlock_record *lock);

/* The library-wide lock (key SHLOCK_GLOBAL_KEY). */
HUX_API void vexa_shlock_global_init(void);
HUX_API int vexa_shlock_global_take(void);
HUX_API int vexa_shlock_global_give(void);

HUX_END_DECLS

#endif
