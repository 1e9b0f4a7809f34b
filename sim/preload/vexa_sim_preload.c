/* The virtual chassis's preload library (see vexa_sim_preload.h).
 *
 * Loaded in front of umockdev's preload. A descriptor of a simulated bus node
 * is served here: by the hooks of the chassis in this process (in-process
 * transport), or by one round trip per request to chassis-sim (relay
 * transport). Everything else goes on to the next library unchanged. Built
 * without sanitizers: it is loaded into programs built without them too. */
#define _GNU_SOURCE
#include "vexa_sim_preload.h"

#include "relay_protocol.h"
#include "relay_spin.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdbool.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

/* ---- the next definitions of the calls this library serves */

typedef int (*open_fn)(const char *, int, ...);
typedef int (*open2_fn)(const char *, int);
typedef int (*openat_fn)(int, const char *, int, ...);
typedef int (*openat2_fn)(int, const char *, int);
typedef int (*close_fn)(int);
typedef ssize_t (*read_fn)(int, void *, size_t);
typedef ssize_t (*write_fn)(int, const void *, size_t);
typedef int (*ioctl_fn)(int, unsigned long, ...);
typedef int (*dup2_fn)(int, int);
typedef int (*dup3_fn)(int, int, int);

static void *next_of(const char *name, void *_Atomic *slot)
{
    void *fn = atomic_load_explicit(slot, memory_order_acquire);
    if (fn == NULL) {
        fn = dlsym(RTLD_NEXT, name);
        atomic_store_explicit(slot, fn, memory_order_release);
    }
    return fn;
}

#define NEXT(type, name)                                                                           \
    static type next_##name(void)                                                                  \
    {                                                                                              \
        static void *_Atomic slot;                                                                 \
        return (type)next_of(#name, &slot);                                                        \
    }

NEXT(open_fn, open)
NEXT(open_fn, open64)
NEXT(open2_fn, __open_2)
NEXT(open2_fn, __open64_2)
NEXT(openat_fn, openat)
NEXT(openat_fn, openat64)
NEXT(openat2_fn, __openat_2)
NEXT(openat2_fn, __openat64_2)
NEXT(close_fn, close)
NEXT(read_fn, read)
NEXT(write_fn, write)
NEXT(ioctl_fn, ioctl)
NEXT(dup2_fn, dup2)
NEXT(dup3_fn, dup3)

/* ---- descriptors served here */

enum kind { NONE, IN_PROCESS, RELAY, SYSFS_WRITE };

struct entry {
    enum kind kind;
    uint64_t handle;
    int bus;
    char *path; /* SYSFS_WRITE */
};

static pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;
static struct entry *table;
static size_t table_size;
static atomic_int table_used; /* entries that are not NONE: 0 lets every call pass at once */

static bool table_put(int fd, struct entry e)
{
    if (fd < 0)
        return false;
    pthread_mutex_lock(&table_lock);
    if ((size_t)fd >= table_size) {
        size_t size = table_size ? table_size : 64;
        while (size <= (size_t)fd)
            size *= 2;
        struct entry *grown = realloc(table, size * sizeof *grown);
        if (grown == NULL) {
            pthread_mutex_unlock(&table_lock);
            return false;
        }
        memset(grown + table_size, 0, (size - table_size) * sizeof *grown);
        table = grown;
        table_size = size;
    }
    if (table[fd].kind == NONE)
        atomic_fetch_add(&table_used, 1);
    else
        free(table[fd].path);
    table[fd] = e;
    pthread_mutex_unlock(&table_lock);
    return true;
}

/* Copies the entry of fd; with `take` it is removed. */
static bool table_find(int fd, struct entry *out, bool take)
{
    if (atomic_load_explicit(&table_used, memory_order_relaxed) == 0 || fd < 0)
        return false;
    bool found = false;
    pthread_mutex_lock(&table_lock);
    if ((size_t)fd < table_size && table[fd].kind != NONE) {
        *out = table[fd];
        found = true;
        if (take) {
            memset(&table[fd], 0, sizeof table[fd]);
            atomic_fetch_sub(&table_used, 1);
        }
    }
    pthread_mutex_unlock(&table_lock);
    return found;
}

static void table_drop(int fd)
{
    struct entry e;
    if (table_find(fd, &e, true))
        free(e.path);
}

/* ---- the chassis of this process */

static const struct vexa_sim_hooks *_Atomic hooks;
static atomic_bool forked_child;

EXPORT void vexa_sim_preload_install(const struct vexa_sim_hooks *h)
{
    if (h != NULL && h->version != VEXA_SIM_HOOKS_VERSION)
        return;
    atomic_store(&hooks, h);
}

/* The hooks, unless this is a child forked from the process that holds the
 * chassis: its copy of the chassis has no loop and may hold a lock that no
 * thread of the child will ever release. */
static const struct vexa_sim_hooks *usable_hooks(void)
{
    if (atomic_load_explicit(&forked_child, memory_order_relaxed))
        return NULL;
    return atomic_load_explicit(&hooks, memory_order_acquire);
}

/* ---- the relay to chassis-sim */

static pthread_mutex_t relay_lock = PTHREAD_MUTEX_INITIALIZER;
static int relay_fd = -1;
static uint64_t relay_next_handle = 1;

static const char *relay_socket(void)
{
    const char *path = getenv(VEXA_SIM_RELAY_ENV);
    return path != NULL && *path != '\0' ? path : NULL;
}

static uint64_t now_ns(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

/* How the client waits for answers (with relay_lock held). */
static struct relay_spin relay_wait;
static bool relay_wait_ready;

/* Moves the whole buffer in one direction; false when the peer is gone. */
static bool move_all(int fd, char *p, size_t size, bool out)
{
    /* The answer comes within microseconds: look for it a while before
     * sleeping, which would cost a wake-up on each side per request. */
    if (!out) {
        if (!relay_wait_ready) {
            relay_spin_init(&relay_wait);
            relay_wait_ready = true;
        }
        const uint32_t look = relay_spin_budget(&relay_wait);
        const uint64_t until = now_ns() + look;
        bool found = false;
        while (look > 0 && now_ns() < until) {
            if (!relay_spin_ready(fd))
                continue;
            ssize_t n = recv(fd, p, size, MSG_DONTWAIT);
            if (n > 0) {
                p += n;
                size -= (size_t)n;
                if (size == 0) {
                    found = true;
                    break;
                }
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                return false;
            }
        }
        relay_spin_learn(&relay_wait, look, found);
        if (found)
            return true;
    }
    while (size > 0) {
        ssize_t n = out ? send(fd, p, size, MSG_NOSIGNAL) : recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= (size_t)n;
    }
    return true;
}

static bool send_all(int fd, const void *data, size_t size)
{
    return move_all(fd, (char *)data, size, true);
}

static bool recv_all(int fd, void *data, size_t size)
{
    return move_all(fd, data, size, false);
}

/* With relay_lock held. */
static int relay_connection(void)
{
    if (relay_fd >= 0)
        return relay_fd;
    const char *path = relay_socket();
    struct sockaddr_un addr;
    if (path == NULL || strlen(path) >= sizeof addr.sun_path)
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    /* The connection lives as long as the program: it must not take the
     * place of a standard stream the program was started without (a
     * program run with standard output closed would write its output into
     * the relay), so it goes above them. */
    if (fd <= STDERR_FILENO) {
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        next_close()(fd);
        if (moved < 0)
            return -1;
        fd = moved;
    }
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    strcpy(addr.sun_path, path);
    if (connect(fd, (struct sockaddr *)&addr, sizeof addr) != 0) {
        next_close()(fd);
        return -1;
    }
    relay_fd = fd;
    return fd;
}

struct region {
    void *address;
    uint32_t length;
    uint32_t flags;
};

/* One request to the launcher and its answer: the result or -errno. */
static long relay_call(uint32_t op, const struct entry *e, unsigned long code, unsigned long arg,
                       const struct region *regions, uint32_t count)
{
    size_t length = sizeof(struct vexa_relay_request) - sizeof(uint32_t);
    for (uint32_t i = 0; i < count; ++i)
        length += sizeof(struct vexa_relay_region) +
                  ((regions[i].flags & VEXA_RELAY_IN) ? regions[i].length : 0);
    if (length > VEXA_RELAY_MAX_FRAME)
        return -EINVAL;
    char *frame = malloc(length + sizeof(uint32_t));
    if (frame == NULL)
        return -ENOMEM;
    struct vexa_relay_request req = {(uint32_t)length, op, e->handle, e->bus, count, code, arg};
    memcpy(frame, &req, sizeof req);
    size_t at = sizeof req;
    for (uint32_t i = 0; i < count; ++i) {
        struct vexa_relay_region r = {(uint64_t)(uintptr_t)regions[i].address, regions[i].length,
                                      regions[i].flags};
        memcpy(frame + at, &r, sizeof r);
        at += sizeof r;
        if (regions[i].flags & VEXA_RELAY_IN) {
            memcpy(frame + at, regions[i].address, regions[i].length);
            at += regions[i].length;
        }
    }

    long result = -EIO;
    pthread_mutex_lock(&relay_lock);
    int fd = relay_connection();
    if (fd >= 0 && send_all(fd, frame, at)) {
        struct vexa_relay_reply reply;
        if (op == VEXA_RELAY_CLOSE) {
            result = 0;
        } else if (recv_all(fd, &reply, sizeof reply)) {
            bool ok = true;
            for (uint32_t i = 0; ok && i < count; ++i)
                if (regions[i].flags & VEXA_RELAY_OUT)
                    ok = recv_all(fd, regions[i].address, regions[i].length);
            if (ok)
                result = reply.result;
        }
    }
    if (result == -EIO && fd >= 0 && op != VEXA_RELAY_CLOSE) {
        /* The launcher is gone or the stream is out of step: start afresh. */
        next_close()(fd);
        relay_fd = -1;
    }
    pthread_mutex_unlock(&relay_lock);
    free(frame);
    return result;
}

/* The caller's memory that an ioctl of the i2c-dev interface reaches. */
static uint32_t ioctl_regions(unsigned long code, unsigned long arg, struct region *r)
{
    void *p = (void *)arg;
    uint32_t n = 0;
    if (p == NULL)
        return 0;
    switch (code) {
    case I2C_FUNCS:
        r[n++] = (struct region){p, sizeof(unsigned long), VEXA_RELAY_OUT};
        break;
    case I2C_SMBUS: {
        struct i2c_smbus_ioctl_data req;
        memcpy(&req, p, sizeof req);
        r[n++] = (struct region){p, sizeof req, VEXA_RELAY_IN};
        if (req.data != NULL)
            r[n++] = (struct region){req.data, sizeof(union i2c_smbus_data),
                                     VEXA_RELAY_IN |
                                         (req.read_write == I2C_SMBUS_READ ? VEXA_RELAY_OUT : 0)};
        break;
    }
    case I2C_RDWR: {
        struct i2c_rdwr_ioctl_data req;
        memcpy(&req, p, sizeof req);
        r[n++] = (struct region){p, sizeof req, VEXA_RELAY_IN};
        if (req.msgs == NULL || req.nmsgs == 0 || req.nmsgs > I2C_RDWR_IOCTL_MAX_MSGS)
            break;
        r[n++] = (struct region){req.msgs, (uint32_t)(req.nmsgs * sizeof(struct i2c_msg)),
                                 VEXA_RELAY_IN};
        for (uint32_t i = 0; i < req.nmsgs; ++i) {
            struct i2c_msg m = req.msgs[i];
            if (m.buf == NULL || m.len == 0 || m.len > 8192)
                continue;
            r[n++] = (struct region){m.buf, m.len,
                                     (m.flags & I2C_M_RD) ? VEXA_RELAY_OUT : VEXA_RELAY_IN};
        }
        break;
    }
    default:
        break;
    }
    return n;
}

/* ---- opening */

/* N when the path names the bus node "/dev/i2c-N" exactly, else -1. */
static int bus_number(const char *path)
{
    static const char prefix[] = "/dev/i2c-";
    if (path == NULL || strncmp(path, prefix, sizeof prefix - 1) != 0)
        return -1;
    const char *digits = path + sizeof prefix - 1;
    if (*digits == '\0' || (digits[0] == '0' && digits[1] != '\0'))
        return -1;
    long n = 0;
    for (const char *c = digits; *c; ++c) {
        if (*c < '0' || *c > '9' || n > INT_MAX / 10)
            return -1;
        n = n * 10 + (*c - '0');
    }
    return n > INT_MAX ? -1 : (int)n;
}

/* The test-bed file that stands for a node, opened by the kernel directly:
 * the path is the host's already, and umockdev's preload, which takes every
 * path under /dev for one of its nodes, would set up its own transport for a
 * test bed placed there (TMPDIR=/dev/shm: a connection to the launcher's
 * loop per open). */
static int open_host(const char *host, int flags)
{
    return (int)syscall(SYS_openat, AT_FDCWD, host, flags, 0);
}

/* A node is never created or truncated by opening it. */
static int node_flags(int flags)
{
    return flags & ~(O_CREAT | O_EXCL | O_TRUNC);
}

/* Serves the opening of a bus node: true when done here (*fd is the result). */
static bool open_bus(const char *path, int flags, int *fd)
{
    int bus = bus_number(path);
    if (bus < 0)
        return false;
    const struct vexa_sim_hooks *h = usable_hooks();
    if (h != NULL) {
        char host[PATH_MAX];
        uint64_t handle = h->bus_open(bus, host, sizeof host);
        if (handle == VEXA_SIM_NO_NODE) {
            /* Answered here: umockdev's preload keeps an entry for every
             * failed open of a /dev path and gives up after some fifty. */
            *fd = -1;
            errno = ENOENT;
            return true;
        }
        if (handle != 0) {
            *fd = open_host(host, node_flags(flags));
            if (*fd < 0) {
                int saved = errno;
                h->bus_close(handle);
                errno = saved;
                return true;
            }
            struct entry e = {IN_PROCESS, handle, bus, NULL};
            if (!table_put(*fd, e)) {
                next_close()(*fd);
                h->bus_close(handle);
                *fd = -1;
                errno = ENOMEM;
            }
            return true;
        }
    }
    const char *root = getenv(VEXA_SIM_ROOT_ENV);
    if (relay_socket() == NULL || root == NULL)
        return false;
    char host[PATH_MAX];
    if ((size_t)snprintf(host, sizeof host, "%s%s", root, path) >= sizeof host)
        return false;
    *fd = open_host(host, node_flags(flags));
    if (*fd < 0)
        return true;
    pthread_mutex_lock(&relay_lock);
    uint64_t handle = relay_next_handle++;
    pthread_mutex_unlock(&relay_lock);
    struct entry e = {RELAY, handle, bus, NULL};
    if (!table_put(*fd, e)) {
        next_close()(*fd);
        *fd = -1;
        errno = ENOMEM;
    }
    return true;
}

/* A file opened by its absolute path: the chassis of this process hears of
 * it. One under /sys opened for writing is also remembered, so that the
 * chassis hears of its closing, as a kernel driver hears of a store: the
 * chassis of this process, or under chassis-sim the launcher's. */
static int note_sysfs(int fd, const char *path, int flags)
{
    const struct vexa_sim_hooks *h = usable_hooks();
    if (fd < 0 || path == NULL || path[0] != '/' || (h == NULL && relay_socket() == NULL))
        return fd;
    if (h != NULL)
        h->file_opened(path, flags);
    if ((flags & O_ACCMODE) == O_RDONLY || strncmp(path, "/sys/", 5) != 0)
        return fd;
    char *copy = strdup(path);
    if (copy == NULL)
        return fd;
    struct entry e = {SYSFS_WRITE, 0, -1, copy};
    if (!table_put(fd, e)) {
        free(copy);
        return fd;
    }
    if (h != NULL)
        h->sysfs_opened(path);
    return fd;
}

/* The mode argument of an open call that creates a file. */
#define MODE_ARG(flags, mode)                                                                      \
    mode_t mode = 0;                                                                               \
    if (((flags)&O_CREAT) || ((flags)&O_TMPFILE) == O_TMPFILE) {                                   \
        va_list ap;                                                                                \
        va_start(ap, flags);                                                                       \
        mode = (mode_t)va_arg(ap, int);                                                            \
        va_end(ap);                                                                                \
    }

/* The C library's ways of opening a file, each passed on to its next
 * definition. Only absolute paths can name a bus node or a sysfs file, so
 * the directory descriptor of the *at calls does not matter here. */
enum opener { OPEN, OPEN64, OPEN_2, OPEN64_2, OPENAT, OPENAT64, OPENAT_2, OPENAT64_2 };

static int next_opener(enum opener o, int dirfd, const char *path, int flags, mode_t mode)
{
    switch (o) {
    case OPEN:
        return next_open()(path, flags, mode);
    case OPEN64:
        return next_open64()(path, flags, mode);
    case OPEN_2:
        return next___open_2()(path, flags);
    case OPEN64_2:
        return next___open64_2()(path, flags);
    case OPENAT:
        return next_openat()(dirfd, path, flags, mode);
    case OPENAT64:
        return next_openat64()(dirfd, path, flags, mode);
    case OPENAT_2:
        return next___openat_2()(dirfd, path, flags);
    case OPENAT64_2:
        return next___openat64_2()(dirfd, path, flags);
    }
    errno = ENOSYS;
    return -1;
}

/* umockdev's preload keeps the descriptors of the /dev paths it opens in a
 * table of its own, and adds to it after the open without a lock: two
 * threads that open such paths at the same moment may take the same free
 * row, and one descriptor is lost (its requests go to the plain file and
 * fail with ENOTTY) or gets the other's connection (its requests reach the
 * chassis as the other's client, at the other's address). The opens that go
 * on to it are taken one at a time here. Removing a row at close() needs no
 * lock: it clears only the closing descriptor's own row, which no adding
 * thread takes while it is set. */
static pthread_mutex_t umockdev_open_lock = PTHREAD_MUTEX_INITIALIZER;

static bool umockdev_tracks(const char *path)
{
    return path != NULL && strncmp(path, "/dev/", 5) == 0;
}

static int open_any(enum opener o, int dirfd, const char *path, int flags, mode_t mode)
{
    int fd;
    if (open_bus(path, flags, &fd))
        return fd;
    if (!umockdev_tracks(path))
        return note_sysfs(next_opener(o, dirfd, path, flags, mode), path, flags);
    pthread_mutex_lock(&umockdev_open_lock);
    fd = next_opener(o, dirfd, path, flags, mode);
    const int saved = errno;
    pthread_mutex_unlock(&umockdev_open_lock);
    errno = saved;
    return note_sysfs(fd, path, flags);
}

EXPORT int open(const char *path, int flags, ...)
{
    MODE_ARG(flags, mode)
    return open_any(OPEN, AT_FDCWD, path, flags, mode);
}

EXPORT int open64(const char *path, int flags, ...)
{
    MODE_ARG(flags, mode)
    return open_any(OPEN64, AT_FDCWD, path, flags, mode);
}

EXPORT int __open_2(const char *path, int flags)
{
    return open_any(OPEN_2, AT_FDCWD, path, flags, 0);
}

EXPORT int __open64_2(const char *path, int flags)
{
    return open_any(OPEN64_2, AT_FDCWD, path, flags, 0);
}

EXPORT int openat(int dirfd, const char *path, int flags, ...)
{
    MODE_ARG(flags, mode)
    return open_any(OPENAT, dirfd, path, flags, mode);
}

EXPORT int openat64(int dirfd, const char *path, int flags, ...)
{
    MODE_ARG(flags, mode)
    return open_any(OPENAT64, dirfd, path, flags, mode);
}

EXPORT int __openat_2(int dirfd, const char *path, int flags)
{
    return open_any(OPENAT_2, dirfd, path, flags, 0);
}

EXPORT int __openat64_2(int dirfd, const char *path, int flags)
{
    return open_any(OPENAT64_2, dirfd, path, flags, 0);
}

/* fopen() of a /dev path adds to umockdev's table as open() does. */
typedef FILE *(*fopen_fn)(const char *, const char *);
NEXT(fopen_fn, fopen)
NEXT(fopen_fn, fopen64)

static FILE *fopen_any(fopen_fn next, const char *path, const char *mode)
{
    if (!umockdev_tracks(path))
        return next(path, mode);
    pthread_mutex_lock(&umockdev_open_lock);
    FILE *f = next(path, mode);
    const int saved = errno;
    pthread_mutex_unlock(&umockdev_open_lock);
    errno = saved;
    return f;
}

EXPORT FILE *fopen(const char *path, const char *mode)
{
    return fopen_any(next_fopen(), path, mode);
}

EXPORT FILE *fopen64(const char *path, const char *mode)
{
    return fopen_any(next_fopen64(), path, mode);
}

/* ---- requests */

static ssize_t result_of(long rc)
{
    if (rc < 0) {
        errno = (int)-rc;
        return -1;
    }
    return rc;
}

EXPORT int ioctl(int fd, unsigned long request, ...)
{
    va_list ap;
    va_start(ap, request);
    unsigned long arg = va_arg(ap, unsigned long);
    va_end(ap);
    struct entry e;
    if (!table_find(fd, &e, false) || e.kind == SYSFS_WRITE)
        return next_ioctl()(fd, request, arg);
    if (e.kind == IN_PROCESS) {
        const struct vexa_sim_hooks *h = usable_hooks();
        return (int)result_of(h ? h->bus_ioctl(e.handle, request, arg) : -ENODEV);
    }
    struct region regions[VEXA_RELAY_MAX_REGIONS];
    uint32_t count = ioctl_regions(request, arg, regions);
    return (int)result_of(relay_call(VEXA_RELAY_IOCTL, &e, request, arg, regions, count));
}

/* i2c-dev moves at most 8192 bytes in one read() or write(). */
static size_t transfer_size(size_t count)
{
    return count > 8192 ? 8192 : count;
}

EXPORT ssize_t read(int fd, void *buf, size_t count)
{
    struct entry e;
    if (!table_find(fd, &e, false) || e.kind == SYSFS_WRITE)
        return next_read()(fd, buf, count);
    if (e.kind == IN_PROCESS) {
        const struct vexa_sim_hooks *h = usable_hooks();
        return result_of(h ? h->bus_read(e.handle, buf, count) : -ENODEV);
    }
    struct region r = {buf, (uint32_t)transfer_size(count), VEXA_RELAY_OUT};
    return result_of(relay_call(VEXA_RELAY_READ, &e, 0, r.length, &r, 1));
}

EXPORT ssize_t write(int fd, const void *buf, size_t count)
{
    struct entry e;
    if (!table_find(fd, &e, false) || e.kind == SYSFS_WRITE)
        return next_write()(fd, buf, count);
    if (e.kind == IN_PROCESS) {
        const struct vexa_sim_hooks *h = usable_hooks();
        return result_of(h ? h->bus_write(e.handle, buf, count) : -ENODEV);
    }
    struct region r = {(void *)buf, (uint32_t)transfer_size(count), VEXA_RELAY_IN};
    return result_of(relay_call(VEXA_RELAY_WRITE, &e, 0, r.length, &r, 1));
}

/* ---- closing */

static void forget(const struct entry *e)
{
    const struct vexa_sim_hooks *h = usable_hooks();
    switch (e->kind) {
    case IN_PROCESS:
        if (h != NULL)
            h->bus_close(e->handle);
        break;
    case RELAY:
        relay_call(VEXA_RELAY_CLOSE, e, 0, 0, NULL, 0);
        break;
    case SYSFS_WRITE:
    case NONE:
        break;
    }
    free(e->path);
}

EXPORT int close(int fd)
{
    struct entry e;
    if (!table_find(fd, &e, true))
        return next_close()(fd);
    /* A store is answered before the close tells the test bed's watch of
     * it: the chassis answers it once, here. */
    const struct vexa_sim_hooks *h = usable_hooks();
    if (e.kind == SYSFS_WRITE && h != NULL) {
        h->sysfs_closed(e.path);
    } else if (e.kind == SYSFS_WRITE && relay_socket() != NULL) {
        struct entry store = {SYSFS_WRITE, 0, -1, NULL};
        struct region r = {e.path, (uint32_t)strlen(e.path), VEXA_RELAY_IN};
        relay_call(VEXA_RELAY_STORE, &store, 0, 0, &r, 1);
    }
    int rc = next_close()(fd);
    int saved = errno;
    forget(&e);
    errno = saved;
    return rc;
}

EXPORT int dup2(int oldfd, int newfd)
{
    if (oldfd != newfd)
        table_drop(newfd);
    return next_dup2()(oldfd, newfd);
}

EXPORT int dup3(int oldfd, int newfd, int flags)
{
    if (oldfd != newfd)
        table_drop(newfd);
    return next_dup3()(oldfd, newfd, flags);
}

/* ---- fork */

static void after_fork_in_child(void)
{
    atomic_store(&forked_child, true);
    /* The child must not talk on its parent's connection. */
    if (relay_fd >= 0) {
        next_close()(relay_fd);
        relay_fd = -1;
    }
    pthread_mutex_init(&relay_lock, NULL);
    pthread_mutex_init(&table_lock, NULL);
    pthread_mutex_init(&umockdev_open_lock, NULL);
}

/* ---- the start of a program chassis-sim runs */

/* Waits for the launcher to hand over the test bed (see
 * VEXA_SIM_START_ENV); only the variables that name it are taken. */
static void wait_for_launcher(void)
{
    const char *number = getenv(VEXA_SIM_START_ENV);
    if (number == NULL)
        return;
    char *end = NULL;
    errno = 0;
    const long fd = strtol(number, &end, 10);
    const bool valid = *number != '\0' && *end == '\0' && errno == 0 && fd >= 0 && fd <= INT_MAX;
    unsetenv(VEXA_SIM_START_ENV); /* the program's own children are not held */
    if (!valid)
        return;
    static char message[16384];
    size_t used = 0;
    for (;;) {
        ssize_t n = next_read()((int)fd, message + used, sizeof message - 1 - used);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EBADF && used == 0)
            return; /* no such descriptor: not started by a launcher */
        if (n <= 0)
            break;
        used += (size_t)n;
        if (used == sizeof message - 1)
            break;
    }
    next_close()((int)fd);
    if (used == 0)
        _exit(127);
    message[used] = '\0';
    for (char *entry = message; entry < message + used; entry += strlen(entry) + 1) {
        char *equals = strchr(entry, '=');
        if (equals == NULL)
            continue;
        *equals = '\0';
        if (strcmp(entry, VEXA_SIM_ROOT_ENV) == 0 || strcmp(entry, VEXA_SIM_RELAY_ENV) == 0 ||
            strcmp(entry, VEXA_SIM_MACHINE_CONF_ENV) == 0)
            setenv(entry, equals + 1, 1);
    }
}

__attribute__((constructor)) static void preload_init(void)
{
    pthread_atfork(NULL, NULL, after_fork_in_child);
    wait_for_launcher();
}
