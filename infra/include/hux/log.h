/*
 * Module log objects and log calls.
 *
 * Every module defines one log object named after the module:
 *     HUX_LOG_STRUCT_DEFINE(vexalib);      (one source file, C or C++)
 *     HUX_LOG_STRUCT_DECLARE(vexalib);     (the module's headers)
 * define / declare the exported, constant-initialised `__hux_log_vexalib__`
 * with the runtime defaults (options HUX_LOG_OPTIONS_DEFAULT, flags
 * HUX_LOG_BITS_DEFAULT, output hux_pvs_logf to standard error). The module's
 * message macros are one line each, with the module name in brackets in front
 * of the format:
 *     #define VEXALIB_ERROR(...) HUX_LOG_COMMON(&__hux_log_vexalib__, \
 *                                               HUX_LOG_FLAG_ERROR, "[vexalib] " __VA_ARGS__)
 * A message is built as one line in a private buffer stream: optional local
 * time stamp ("%m-%d %T.uuuuuu "), the message (print engine, %{name} works),
 * optional " [function]", optional (always for fatal) " [file:line]", "\n";
 * the line goes to the log's output function in one call.
 *
 * The environment variables <name>_log_flags and <name>_log_options add flags
 * and options (names matched as substrings, "all" for every one) when the log
 * is registered or at its first enable check, whichever comes first.
 */
#ifndef HUX_LOG_H
#define HUX_LOG_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "hux/api.h"
#include "hux/linkage.h"
#include "hux/log_enums.h"
#include "hux/map.h"
#include "hux/memory.h"
#include "hux/pvs.h"
#include "hux/ratelimiter.h"

HUX_BEGIN_DECLS

/* Output function of a log: receives the cookie, the flag and the whole line. */
typedef void (*hux_log_f)(void *cookie, int flag, const char *line);

typedef struct hux_log {
    const char *name;             /* module name, prefix of the environment variables */
    uint32_t options;             /* bits over hux_log_option */
    uint32_t common_flags;        /* bit f: flag f enabled */
    const hux_map_si *custom_map; /* the module's custom flags; may be null */
    uint32_t custom_flags;        /* bit n: custom flag n enabled */
    hux_log_f logf;               /* null: the log writes nothing */
    void *logf_cookie;
    struct hux_log *next;    /* registry link */
    int32_t env_initialised; /* environment settings read */
    const char *destination; /* names the output, for display */
} hux_log;

/* The runtime's own log ("hux"), used by hux_die. */
HUX_API extern hux_log __hux_log_hux__;

/* Links the log at the head of the registry (once) and reads its environment
 * settings (once). */
HUX_API void hux_log_register(hux_log *log);
/* Newest registered log with exactly this name; null when there is none. */
HUX_API hux_log *hux_log_find(const char *name);
/* Head of the registry, newest first, linked through next. */
HUX_API hux_log *hux_log_list(void);

/* 1 when the log exists, has an output function and the flag is enabled. */
HUX_API int hux_log_enabled(hux_log *log, int flag);
HUX_API int hux_log_custom_enabled(hux_log *log, int flag);

/* ratelimiter may be null; time 0 lets the limiter read its own clock. msg and
 * fatal messages are output whatever the flags. */
HUX_API void hux_log_common(hux_log *log, int flag, hux_ratelimiter *ratelimiter, uint64_t time,
                            const char *function, const char *file, int line, const char *format,
                            ...);
HUX_API void hux_log_vcommon(hux_log *log, int flag, hux_ratelimiter *ratelimiter, uint64_t time,
                             const char *function, const char *file, int line, const char *format,
                             va_list args);
/* Custom flags: output with the flag info. */
HUX_API void hux_log_custom(hux_log *log, int custom_flag, hux_ratelimiter *ratelimiter,
                            uint64_t time, const char *function, const char *file, int line,
                            const char *format, ...);
HUX_API void hux_log_vcustom(hux_log *log, int custom_flag, hux_ratelimiter *ratelimiter,
                             uint64_t time, const char *function, const char *file, int line,
                             const char *format, va_list args);

/* Default output function; cookie is a hux_pvs. Colours the line by flag when
 * the stream is a terminal. */
HUX_API void hux_pvs_logf(void *cookie, int flag, const char *line);

/* Common-flag set of a syslog level name ("emergencies" ... "debugging");
 * 0 when known, -1 otherwise (the set stored is then that of "debugging";
 * nothing is stored for a null mask). */
HUX_API int hux_log_syslog_level_map(const char *level_name, uint32_t *mask);

/* 0 when a log call of this flag certainly writes nothing: the log's
 * environment settings have been read and it has no output function, or the
 * flag (other than msg and fatal) is off. 1 otherwise, and the library
 * decides. Lets the log macros skip a disabled message without calling into
 * the library or evaluating the message's arguments. */
static inline int hux_log_may_write(const hux_log *log, int flag)
{
    if (log == NULL)
        return 0;
    if (!__atomic_load_n(&log->env_initialised, __ATOMIC_ACQUIRE))
        return 1;
    if (__atomic_load_n(&log->logf, __ATOMIC_RELAXED) == NULL)
        return 0;
    if (flag == HUX_LOG_FLAG_MSG || flag == HUX_LOG_FLAG_FATAL)
        return 1;
    return flag >= 0 && flag < 32 &&
           ((__atomic_load_n(&log->common_flags, __ATOMIC_RELAXED) >> flag) & 1u);
}
static inline int hux_log_custom_may_write(const hux_log *log, int custom_flag)
{
    if (log == NULL)
        return 0;
    if (!__atomic_load_n(&log->env_initialised, __ATOMIC_ACQUIRE))
        return 1;
    return __atomic_load_n(&log->logf, __ATOMIC_RELAXED) != NULL && custom_flag >= 0 &&
           custom_flag < 32 &&
           ((__atomic_load_n(&log->custom_flags, __ATOMIC_RELAXED) >> custom_flag) & 1u);
}

/* Log call from the calling function, file and line, no rate limiter. A
 * message that the log's settings turn off costs a few loads: its arguments
 * are not evaluated. */
#define HUX_LOG_COMMON(logp, flag, ...)                                                            \
    (hux_log_may_write((logp), (flag))                                                             \
         ? hux_log_common((logp), (flag), NULL, 0, __func__, HUX_FILE_NAME, __LINE__, __VA_ARGS__) \
         : (void)0)
#define HUX_LOG_CUSTOM(logp, custom_flag, ...)                                                     \
    (hux_log_custom_may_write((logp), (custom_flag))                                               \
         ? hux_log_custom((logp), (custom_flag), NULL, 0, __func__, HUX_FILE_NAME, __LINE__,       \
                          __VA_ARGS__)                                                             \
         : (void)0)

#ifdef __cplusplus
#define HUX_LOG_CONSTINIT constinit
#else
#define HUX_LOG_CONSTINIT
#endif

#define HUX_LOG_STRUCT_DECLARE(module) HUX_C_LINKAGE HUX_API hux_log __hux_log_##module##__

/* Initial values of every module's log object. */
#define HUX_LOG_STRUCT_INIT(name_text)                                                             \
    {                                                                                              \
        (name_text), HUX_LOG_OPTIONS_DEFAULT, HUX_LOG_BITS_DEFAULT, NULL, 0, hux_pvs_logf,         \
            &hux_pvs_stderr_storage, NULL, 0, "{stderr}"                                           \
    }

#define HUX_LOG_STRUCT_DEFINE(module)                                                              \
    HUX_LOG_STRUCT_DECLARE(module);                                                                \
    HUX_API HUX_LOG_CONSTINIT hux_log __hux_log_##module##__ = HUX_LOG_STRUCT_INIT(#module)

HUX_END_DECLS

#endif
