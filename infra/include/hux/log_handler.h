/*
 * Log handlers: an output function for module log objects (hux_logf_set) that
 * sends each line to syslog (flags syslog_emerg .. syslog_debug only), to
 * standard output and/or standard error (serialised by one process-wide stdio
 * lock), and to a debug log file rotated by size.
 *
 * Debug log lines read "<%FT%T local time>.<microseconds> <flag name> <line>".
 * Once the file reaches max_debug_log_size bytes it is renamed to "<path>.1",
 * older copies move up one number, at most max_debug_logs copies are kept,
 * and a new live file is opened.
 */
#ifndef HUX_LOG_HANDLER_H
#define HUX_LOG_HANDLER_H

#include <stdint.h>
#include <stdio.h>

#include "hux/api.h"
#include "hux/semaphore.h"

HUX_BEGIN_DECLS

typedef struct hux_log_handler {
    /* Configuration, copied by hux_log_handler_create. */
    uint32_t flags;              /* hux_log_handler_flag bits: targets */
    char *debug_log_name;        /* path of the debug log; may be null */
    uint32_t max_debug_log_size; /* rotate once the file has this many bytes */
    int32_t max_debug_logs;      /* rotated copies kept beside the live file */
    int32_t syslog_facility;     /* ORed into every syslog priority */
    /* The handler's own. */
    hux_sem *lock;   /* serialises debug-log writes and rotation */
    FILE *debug_log; /* opened for appending; null when it cannot be opened */
} hux_log_handler;

/* Creates and destroys the stdio lock (by __hux_module_init__ / __hux_module_denit__). */
HUX_API void hux_log_handler_init(void);
HUX_API void hux_log_handler_denit(void);

/* A new handler with the configuration fields of config (its own copy of the
 * debug log name); opens the debug log when a name is given. */
HUX_API hux_log_handler *hux_log_handler_create(const hux_log_handler *config);
HUX_API void hux_log_handler_destroy(hux_log_handler *handler);

/* Output function for hux_logf_set; cookie is the handler. */
HUX_API void hux_log_handler_logf(void *handler, int flag, const char *line);

/* Basic set-up: standard output on a terminal, else syslog as ident (when
 * given); a debug log when a path is given. Every registered log then writes
 * through it, without time stamps. Returns 0. */
HUX_API int hux_log_handler_basic_init_all(const char *ident, const char *debug_log_path,
                                           uint32_t max_size, int max_logs);
/* Returns every registered log to standard error; destroys the basic handler. */
HUX_API void hux_log_handler_basic_denit_all(void);

HUX_END_DECLS

#endif
