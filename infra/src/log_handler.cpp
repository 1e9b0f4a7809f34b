// Log handler: syslog, standard streams and a size-rotated debug log.

#include "hux/log_handler.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include "hux/log_control.h"
#include "hux/log_enums.h"
#include "hux/memory.h"
#include "hux/time.h"

// Sends finished log lines to syslog, standard output, standard error and a debug file, as a
// handler's flags choose. hux_log_handler_logf is the output function, with the handler as its
// cookie; it passes debug lines to debug_log_write__, which may rotate the file afterwards. The
// standard streams share one lock, which hux_log_handler_init must create before a handler writes
// to them, while a debug file is guarded by its handler's own lock. hux_log_handler_basic_init_all
// builds one handler and points the listed logs at it. The assertions fix the field layout, so a
// moved field stops the build.
static_assert(offsetof(hux_log_handler, flags) == 0);
static_assert(offsetof(hux_log_handler, debug_log_name) == 8);
static_assert(offsetof(hux_log_handler, max_debug_log_size) == 16);
static_assert(offsetof(hux_log_handler, max_debug_logs) == 20);
static_assert(offsetof(hux_log_handler, syslog_facility) == 24);
static_assert(offsetof(hux_log_handler, lock) == 32);
static_assert(offsetof(hux_log_handler, debug_log) == 40);
static_assert(sizeof(hux_log_handler) == 48);

namespace
{

// Held by every handler while it writes a line to standard output or error.
constinit hux_sem *stdio_lock = nullptr;
// The handler of hux_log_handler_basic_init_all, until its denit.
constinit hux_log_handler *basic_handler = nullptr;

constexpr size_t time_text_size = 128;
// Room for the dot, the number and the closing NUL: ".2147483647" needs 12 bytes.
constexpr size_t rotate_name_extra = 16;

// syslog_emerg .. syslog_debug map to LOG_EMERG (0) .. LOG_DEBUG (7).
bool syslog_level(int flag, int *level)
{
    if (flag < HUX_LOG_FLAG_SYSLOG_EMERG || flag > HUX_LOG_FLAG_SYSLOG_DEBUG) {
        return false;
    }
    *level = flag - HUX_LOG_FLAG_SYSLOG_EMERG;
    return true;
}

// Renames path.(max-1) .. path.1 one number up, then the live file to path.1,
// and opens a new live file. Called with the handler's lock held.
void rotate_debug_log(hux_log_handler *handler)
{
    const char *path = handler->debug_log_name;
    struct stat st = {};
    if (stat(path, &st) != 0 || st.st_size < static_cast<off_t>(handler->max_debug_log_size)) {
        return;
    }
    const size_t size = strlen(path) + rotate_name_extra;
    auto *from = static_cast<char *>(hux_zmalloc(size));
    auto *to = static_cast<char *>(hux_zmalloc(size));
    for (int i = handler->max_debug_logs - 1; i >= 1; i--) {
        snprintf(from, size, "%s.%d", path, i);
        snprintf(to, size, "%s.%d", path, i + 1);
        rename(from, to);
    }
    fclose(handler->debug_log);
    snprintf(to, size, "%s.%d", path, 1);
    rename(path, to);
    handler->debug_log = fopen(path, "a");
    hux_free(from);
    hux_free(to);
}

void debug_log_write(hux_log_handler *handler, int flag, const char *line)
{
    if (handler->lock == nullptr) {
        return; // no debug log was configured
    }
    const uint64_t now = hux_time_realtime();
    const auto seconds = static_cast<time_t>(now / 1000000U);
    const auto usecs = static_cast<int>(now % 1000000U);
    struct tm local = {};
    localtime_r(&seconds, &local);
    char stamp[time_text_size] = {};
    strftime(stamp, sizeof stamp, "%FT%T", &local);

    // The live file is looked at only under the lock: a rotation in another
    // thread replaces it.
    hux_sem_take(handler->lock);
    if (handler->debug_log != nullptr) {
        fprintf(handler->debug_log, "%s.%.06d %s %s", stamp, usecs,
                hux_log_flag_name(static_cast<hux_log_flag>(flag)), line);
        fflush(handler->debug_log);
        rotate_debug_log(handler);
    }
    hux_sem_give(handler->lock);
}

} // namespace

extern "C" {

HUX_API void hux_log_handler_init(void)
{
    if (stdio_lock == nullptr) {
        stdio_lock = hux_sem_create(1);
    }
}

HUX_API void hux_log_handler_denit(void)
{
    if (stdio_lock != nullptr) {
        hux_sem_destroy(stdio_lock);
        stdio_lock = nullptr;
    }
}

HUX_API hux_log_handler *hux_log_handler_create(const hux_log_handler *config)
{
    auto *handler = static_cast<hux_log_handler *>(hux_zmalloc(sizeof(hux_log_handler)));
    // Without a config the handler stays zeroed: it has no targets, and lines sent to it are
    // dropped.
    if (config == nullptr) {
        return handler;
    }
    handler->flags = config->flags;
    handler->max_debug_log_size = config->max_debug_log_size;
    handler->max_debug_logs = config->max_debug_logs;
    handler->syslog_facility = config->syslog_facility;
    if (config->debug_log_name != nullptr) {
        // The handler keeps its own copy because rotate__ needs the path long after the caller's
        // string may be gone.
        handler->debug_log_name = hux_strdup(config->debug_log_name);
        handler->debug_log = fopen(handler->debug_log_name, "a");
        // Created even if the file could not be opened, since a non-null lock is what marks a
        // debug log as configured. The starting count of one makes the semaphore work as a mutex.
        handler->lock = hux_sem_create(1);
    }
    return handler;
}

// The caller must first make sure that no log still has this handler as its cookie.
HUX_API void hux_log_handler_destroy(hux_log_handler *handler)
{
    if (handler == nullptr) {
        return;
    }
    hux_free(handler->debug_log_name);
    if (handler->debug_log != nullptr) {
        fclose(handler->debug_log);
    }
    if (handler->lock != nullptr) {
        hux_sem_destroy(handler->lock);
    }
    hux_free(handler);
}

HUX_API void hux_log_handler_logf(void *cookie, int flag, const char *line)
{
    auto *handler = static_cast<hux_log_handler *>(cookie);
    if (handler == nullptr || line == nullptr || strcmp(line, "\n") == 0) {
        return;
    }
    int level = 0;
    if ((handler->flags & HUX_LOG_HANDLER_FLAG_TO_SYSLOG) != 0 && syslog_level(flag, &level)) {
        syslog(handler->syslog_facility | level, "%s", line);
    }
    const uint32_t std_targets = HUX_LOG_HANDLER_FLAG_TO_STDOUT | HUX_LOG_HANDLER_FLAG_TO_STDERR;
    if ((handler->flags & std_targets) != 0) {
        hux_sem_take(stdio_lock);
        if ((handler->flags & HUX_LOG_HANDLER_FLAG_TO_STDOUT) != 0) {
            fputs(line, stdout);
        }
        if ((handler->flags & HUX_LOG_HANDLER_FLAG_TO_STDERR) != 0) {
            fputs(line, stderr);
        }
        hux_sem_give(stdio_lock);
    }
    if ((handler->flags & HUX_LOG_HANDLER_FLAG_TO_DBGLOG) != 0) {
        debug_log_write(handler, flag, line);
    }
}

HUX_API int hux_log_handler_basic_init_all(const char *ident, const char *debug_log_path,
                                           uint32_t max_size, int max_logs)
{
    hux_log_handler config = {};
    if (isatty(STDOUT_FILENO) == 1) {
        config.flags = HUX_LOG_HANDLER_FLAG_TO_STDOUT;
    } else if (ident != nullptr) {
        openlog(ident, LOG_PID, LOG_DAEMON);
        config.flags = HUX_LOG_HANDLER_FLAG_TO_SYSLOG;
        config.syslog_facility = LOG_DAEMON;
    }
    if (debug_log_path != nullptr) {
        config.flags |= HUX_LOG_HANDLER_FLAG_TO_DBGLOG;
        config.debug_log_name = const_cast<char *>(debug_log_path);
        config.max_debug_log_size = max_size;
        config.max_debug_logs = max_logs;
    }
    hux_log_handler *previous = basic_handler;
    basic_handler = hux_log_handler_create(&config);
    hux_logf_set_all("{hux_log_handler}", hux_log_handler_logf, basic_handler);
    hux_log_option_set_all(HUX_LOG_OPTION_TIMESTAMP, 0);
    // A second set-up replaces the first; no log points at the old one now.
    hux_log_handler_destroy(previous);
    return 0;
}

HUX_API void hux_log_handler_basic_denit_all(void)
{
    hux_log_pvs_set_all(hux_pvs_stderr);
    hux_log_handler_destroy(basic_handler);
    basic_handler = nullptr;
}

} // extern "C"
