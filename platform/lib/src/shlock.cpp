// Named locks shared between processes: a robust, process-shared,
// error-checking mutex in a System V shared-memory segment per key.
#include "vexa/shlock.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <ctime>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include "hux/memory.h"
#include "hux/printf.h"
#include "vexalib_log.hpp"

namespace
{

// hux_die logs its message through the print engine, so an error number is
// written with the %{errno} conversion, which the compiler's printf check does
// not know: such messages are raised through a plain function pointer.
using die_f = void (*)(const char *function, const char *file, int line, const char *format, ...);

[[noreturn]] void die_errno(const char *function, int line, const char *format, int err)
{
    const die_f die = hux_die;
    die(function, HUX_FILE_NAME, line, format, err);
    __builtin_unreachable();
}

// Process-private pointer to the global lock, set by the first
// vexa_shlock_global_init.
constinit shlock_record *global_lock = nullptr;

int shared_pthread_mutex_init__(pthread_mutex_t *mutex)
{
    pthread_mutexattr_t attr;
    int rv = pthread_mutexattr_init(&attr);
    if (rv != 0) {
        VEXALIB_ERROR("mutex_init() failed: %{errno}", rv);
        return -1;
    }
    int result = -1;
    if ((rv = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST)) != 0)
        VEXALIB_ERROR("setrobust() failed: %{errno}", rv);
    else if ((rv = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED)) != 0)
        VEXALIB_ERROR("setpshared() failed: %{errno}", rv);
    else if ((rv = pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_ERRORCHECK)) != 0)
        VEXALIB_ERROR("settype() failed: %{errno}", rv);
    else if ((rv = pthread_mutex_init(mutex, &attr)) != 0)
        VEXALIB_ERROR("mutex_init() failed: %{errno}", rv);
    else
        result = 0;
    pthread_mutexattr_destroy(&attr);
    return result;
}

// The initialisation-owner word of a record: 0 while nobody initialises it,
// else the thread id of the claimant, with finishing_bit set once that
// claimant has initialised the record and is about to write the marker.
constexpr uint32_t finishing_bit = 0x80000000u;
// Largest thread id Linux hands out.
constexpr uint32_t thread_id_limit = 4194304;
// Initialising a record takes microseconds. A claim that stays unchanged this
// long, marker unset, is not taken to be an initialisation in progress.
constexpr uint64_t claim_patience_us = 1000000;

uint64_t now_us()
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// A signal test on a thread id reaches the thread's process while the
// thread exists; a process of another user answers EPERM and exists too. A
// value that is no thread id names no live thread.
bool thread_alive(uint32_t tid)
{
    if (tid == 0 || tid > thread_id_limit)
        return false;
    return ::kill(static_cast<pid_t>(tid), 0) == 0 || errno == EPERM;
}

// Whether the claim `owner`, seen since `since`, may be taken over: its
// thread is gone (a live thread cannot have the caller's own id, so a claim
// holding it was left by a thread that ended), or the claim has not moved for
// longer than an initialisation takes: its thread id may have been reused by
// another process, or its owner cannot be signalled; either way it cannot be
// shown to be initialising.
bool claim_stale(uint32_t owner, uint32_t self, uint64_t since)
{
    const uint32_t tid = owner & ~finishing_bit;
    return tid == self || !thread_alive(tid) || now_us() - since >= claim_patience_us;
}

// First-time initialisation, safe against processes and threads that create
// the same new lock at the same moment: the thread that claims the record
// (atomic compare-and-swap of its thread id into the owner word, which starts
// at 0 in a new segment) initialises it; the others wait for the marker,
// other threads of the same process included, and take over a claim that is
// stale (above), so that the wait is bounded. A claimant writes the marker
// only when its claim still stands (the owner word swaps from its id to its
// id with finishing_bit), so that of a claimant and the one that took over
// from it exactly one marks the record; a claimant that finds itself replaced
// waits for the other's marker. A record whose marker is set is never
// initialised again.
void vexa_shlock_init__(shlock_record *rec, const char *fmt, va_list args)
{
    const auto self = static_cast<uint32_t>(::gettid());
    uint32_t seen = 0;
    uint64_t seen_since = 0;
    for (;;) {
        if (__atomic_load_n(&rec->marker, __ATOMIC_ACQUIRE) == SHLOCK_MARKER)
            return;
        uint32_t owner = __atomic_load_n(&rec->init_owner, __ATOMIC_ACQUIRE);
        if (owner != 0 && owner != seen) {
            seen = owner;
            seen_since = now_us();
        }
        if ((owner == 0 || claim_stale(owner, self, seen_since)) &&
            __atomic_compare_exchange_n(&rec->init_owner, &owner, self, false, __ATOMIC_ACQ_REL,
                                        __ATOMIC_ACQUIRE)) {
            if (shared_pthread_mutex_init__(&rec->mutex) < 0)
                HUX_DIE("shlock_init(): mutex_init failed\n");
            va_list copy;
            va_copy(copy, args);
            char *name = hux_vfstrdup(fmt, copy);
            va_end(copy);
            hux_strlcpy(rec->name, name, sizeof(rec->name));
            hux_free(name);
            uint32_t claim = self;
            if (__atomic_compare_exchange_n(&rec->init_owner, &claim, self | finishing_bit, false,
                                            __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {
                __atomic_store_n(&rec->marker, SHLOCK_MARKER, __ATOMIC_RELEASE);
                return;
            }
            continue; // taken over meanwhile: the new claimant marks the record
        }
        const timespec pause{0, 1000000}; // 1 ms
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace

extern "C" {

HUX_API int vexa_shmem_create(int key, uint32_t size, void **address)
{
    if (address == nullptr)
        return -1;
    *address = nullptr;

    int created = 1;
    int id = ::shmget(static_cast<key_t>(key), size, IPC_CREAT | IPC_EXCL);
    if (id < 0 && errno == EEXIST) {
        created = 0;
        id = ::shmget(static_cast<key_t>(key), size, 0);
        if (id < 0) {
            VEXALIB_ERROR("shmget failed on existing segment: %{errno}", errno);
            return -1;
        }
    }
    void *addr = id < 0 ? reinterpret_cast<void *>(-1) : ::shmat(id, nullptr, 0);
    if (addr == reinterpret_cast<void *>(-1)) {
        VEXALIB_ERROR("shmat failed on segment: %{errno}", errno);
        return -1;
    }
    *address = addr;
    return created;
}

HUX_API int vexa_shlock_create(int key, shlock_record **lock, const char *fmt, ...)
{
    void *addr = nullptr;
    int rv = vexa_shmem_create(key, sizeof(shlock_record), &addr);
    if (rv < 0)
        HUX_DIE("shlock_create(): shmem_create failed\n");
    auto *rec = static_cast<shlock_record *>(addr);
    va_list args;
    va_start(args, fmt);
    vexa_shlock_init__(rec, fmt, args);
    va_end(args);
    if (lock != nullptr)
        *lock = rec;
    return rv;
}

HUX_API int vexa_shlock_destroy(shlock_record *lock)
{
    (void)lock;
    return 0;
}

HUX_API int vexa_shlock_take(shlock_record *lock)
{
    if (lock == nullptr)
        HUX_DIE("shlock_take(): lock is NULL");
    int rv = pthread_mutex_lock(&lock->mutex);
    if (rv == EOWNERDEAD) {
        VEXALIB_WARN("Detected EOWNERDEAD on take.");
        pthread_mutex_consistent(&lock->mutex);
        return 0;
    }
    if (rv != 0)
        die_errno(__func__, __LINE__, "mutex_lock failed: %{errno}", rv);
    return 0;
}

HUX_API int vexa_shlock_give(shlock_record *lock)
{
    if (lock == nullptr)
        HUX_DIE("shlock_give(): lock is NULL");
    int rv = pthread_mutex_unlock(&lock->mutex);
    if (rv != 0)
        die_errno(__func__, __LINE__, "mutex_unlock() failed: %{errno}", rv);
    return 0;
}

HUX_API const char *vexa_shlock_name(const shlock_record *lock)
{
    return lock->name;
}

HUX_API void vexa_shlock_global_init(void)
{
    if (global_lock != nullptr)
        return;
    shlock_record *lock = nullptr;
    if (vexa_shlock_create(SHLOCK_GLOBAL_KEY, &lock, SHLOCK_GLOBAL_NAME) < 0 || lock == nullptr)
        HUX_DIE("Global lock created failed.");
    global_lock = lock;
}

HUX_API int vexa_shlock_global_take(void)
{
    vexa_shlock_global_init();
    return vexa_shlock_take(global_lock);
}

HUX_API int vexa_shlock_global_give(void)
{
    return vexa_shlock_give(global_lock);
}

} // extern "C"
