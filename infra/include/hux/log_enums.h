/*
 * The log enumerations: flags (message importance) and their bits, log
 * options and their bits, log-handler targets (option numbers and bits).
 * Every description is "None".
 */
#ifndef HUX_LOG_ENUMS_H
#define HUX_LOG_ENUMS_H

#include "hux/api.h"
#include "hux/enum.h"

/* Each list is an X-macro: it takes the name of a macro X and applies it to one row of constant,
   text name, number and description. The lists come in pairs, one with bit positions and one with
   the matching masks, where a mask is 1 shifted left by the position: warn is number 3 and mask
   0x8. The rows, the counts and the start values are separate literals here, so a new flag or
   option needs a row in both lists of its pair, a new count and a decision about its default. */
HUX_BEGIN_DECLS

/* Flag number f is bit f of a log's common_flags. */
#define HUX_LOG_FLAG_ENTRIES(X)                                                                    \
    X(HUX_LOG_FLAG_MSG, "msg", 0, "None")                                                          \
    X(HUX_LOG_FLAG_FATAL, "fatal", 1, "None")                                                      \
    X(HUX_LOG_FLAG_ERROR, "error", 2, "None")                                                      \
    X(HUX_LOG_FLAG_WARN, "warn", 3, "None")                                                        \
    X(HUX_LOG_FLAG_INFO, "info", 4, "None")                                                        \
    X(HUX_LOG_FLAG_VERBOSE, "verbose", 5, "None")                                                  \
    X(HUX_LOG_FLAG_TRACE, "trace", 6, "None")                                                      \
    X(HUX_LOG_FLAG_INTERNAL, "internal", 7, "None")                                                \
    X(HUX_LOG_FLAG_BUG, "bug", 8, "None")                                                          \
    X(HUX_LOG_FLAG_FTRACE, "ftrace", 9, "None")                                                    \
    X(HUX_LOG_FLAG_SYSLOG_EMERG, "syslog_emerg", 10, "None")                                       \
    X(HUX_LOG_FLAG_SYSLOG_ALERT, "syslog_alert", 11, "None")                                       \
    X(HUX_LOG_FLAG_SYSLOG_CRIT, "syslog_crit", 12, "None")                                         \
    X(HUX_LOG_FLAG_SYSLOG_ERROR, "syslog_error", 13, "None")                                       \
    X(HUX_LOG_FLAG_SYSLOG_WARN, "syslog_warn", 14, "None")                                         \
    X(HUX_LOG_FLAG_SYSLOG_NOTICE, "syslog_notice", 15, "None")                                     \
    X(HUX_LOG_FLAG_SYSLOG_INFO, "syslog_info", 16, "None")                                         \
    X(HUX_LOG_FLAG_SYSLOG_DEBUG, "syslog_debug", 17, "None")

#define HUX_LOG_BIT_ENTRIES(X)                                                                     \
    X(HUX_LOG_BIT_MSG, "msg", 0x1, "None")                                                         \
    X(HUX_LOG_BIT_FATAL, "fatal", 0x2, "None")                                                     \
    X(HUX_LOG_BIT_ERROR, "error", 0x4, "None")                                                     \
    X(HUX_LOG_BIT_WARN, "warn", 0x8, "None")                                                       \
    X(HUX_LOG_BIT_INFO, "info", 0x10, "None")                                                      \
    X(HUX_LOG_BIT_VERBOSE, "verbose", 0x20, "None")                                                \
    X(HUX_LOG_BIT_TRACE, "trace", 0x40, "None")                                                    \
    X(HUX_LOG_BIT_INTERNAL, "internal", 0x80, "None")                                              \
    X(HUX_LOG_BIT_BUG, "bug", 0x100, "None")                                                       \
    X(HUX_LOG_BIT_FTRACE, "ftrace", 0x200, "None")                                                 \
    X(HUX_LOG_BIT_SYSLOG_EMERG, "syslog_emerg", 0x400, "None")                                     \
    X(HUX_LOG_BIT_SYSLOG_ALERT, "syslog_alert", 0x800, "None")                                     \
    X(HUX_LOG_BIT_SYSLOG_CRIT, "syslog_crit", 0x1000, "None")                                      \
    X(HUX_LOG_BIT_SYSLOG_ERROR, "syslog_error", 0x2000, "None")                                    \
    X(HUX_LOG_BIT_SYSLOG_WARN, "syslog_warn", 0x4000, "None")                                      \
    X(HUX_LOG_BIT_SYSLOG_NOTICE, "syslog_notice", 0x8000, "None")                                  \
    X(HUX_LOG_BIT_SYSLOG_INFO, "syslog_info", 0x10000, "None")                                     \
    X(HUX_LOG_BIT_SYSLOG_DEBUG, "syslog_debug", 0x20000, "None")

/* Option number o is bit o of a log's options. */
#define HUX_LOG_OPTION_ENTRIES(X)                                                                  \
    X(HUX_LOG_OPTION_ENABLE, "enable", 0, "None")                                                  \
    X(HUX_LOG_OPTION_FILE_LINE, "file_line", 1, "None")                                            \
    X(HUX_LOG_OPTION_FUNC, "func", 2, "None")                                                      \
    X(HUX_LOG_OPTION_TIMESTAMP, "timestamp", 3, "None")

#define HUX_LOG_OPTION_BIT_ENTRIES(X)                                                              \
    X(HUX_LOG_OPTION_BIT_ENABLE, "enable", 0x1, "None")                                            \
    X(HUX_LOG_OPTION_BIT_FILE_LINE, "file_line", 0x2, "None")                                      \
    X(HUX_LOG_OPTION_BIT_FUNC, "func", 0x4, "None")                                                \
    X(HUX_LOG_OPTION_BIT_TIMESTAMP, "timestamp", 0x8, "None")

/* Targets of a log handler. */
#define HUX_LOG_HANDLER_OPTION_ENTRIES(X)                                                          \
    X(HUX_LOG_HANDLER_OPTION_TO_DBGLOG, "to_dbglog", 0, "None")                                    \
    X(HUX_LOG_HANDLER_OPTION_TO_SYSLOG, "to_syslog", 1, "None")                                    \
    X(HUX_LOG_HANDLER_OPTION_TO_STDOUT, "to_stdout", 2, "None")                                    \
    X(HUX_LOG_HANDLER_OPTION_TO_STDERR, "to_stderr", 3, "None")

#define HUX_LOG_HANDLER_FLAG_ENTRIES(X)                                                            \
    X(HUX_LOG_HANDLER_FLAG_TO_DBGLOG, "to_dbglog", 0x1, "None")                                    \
    X(HUX_LOG_HANDLER_FLAG_TO_SYSLOG, "to_syslog", 0x2, "None")                                    \
    X(HUX_LOG_HANDLER_FLAG_TO_STDOUT, "to_stdout", 0x4, "None")                                    \
    X(HUX_LOG_HANDLER_FLAG_TO_STDERR, "to_stderr", 0x8, "None")

HUX_ENUM_DECLARE_NO_VALID(hux_log_flag, HUX_LOG_FLAG_ENTRIES);
/* The masks run from 0x1 to 0x20000, one for each flag number from 0 to 17. They can be ORed, and
   a combination such as msg with error (0x1 | 0x4 = 0x5) equals no single row. The text names are
   the same as in the flag list, so "error" stands for 2 there and for 0x4 here; a caller has to
   pick the list that fits the field. */
HUX_ENUM_DECLARE(hux_log_bit, HUX_LOG_BIT_ENTRIES);
/* These are positions, not masks. Using one as a mask selects the wrong option: file_line is
   number 1, but 0x1 is the mask of enable, and the mask of file_line is 0x2. */
HUX_ENUM_DECLARE(hux_log_option, HUX_LOG_OPTION_ENTRIES);
/* The masks share no bits, so options can be set and cleared one by one. Enable with timestamp is
   0x1 | 0x8 = 9, the value of HUX_LOG_OPTIONS_DEFAULT. */
HUX_ENUM_DECLARE(hux_log_option_bit, HUX_LOG_OPTION_BIT_ENTRIES);
/* Number 0 is a real target, to_dbglog, so zero cannot serve as "no target" here; in the mask form
   below, zero does mean that no target is chosen. */
HUX_ENUM_DECLARE_NO_VALID(hux_log_handler_option, HUX_LOG_HANDLER_OPTION_ENTRIES);
/* The flags field of hux_log_handler holds these masks, and one handler may have several: syslog
   with standard error is 0x2 | 0x8 = 0xA. */
HUX_ENUM_DECLARE(hux_log_handler_flag, HUX_LOG_HANDLER_FLAG_ENTRIES);

/* Number of common flags (msg .. syslog_debug) and of options. */
#define HUX_LOG_FLAG_COUNT 18
/* Option numbers run from 0 to 3 without a gap, so the count is the highest number plus one, just
   as 18 follows from syslog_debug being 17. Keep new numbers contiguous: an array sized by a count
   is indexed directly by number only while this holds. */
#define HUX_LOG_OPTION_COUNT 4

/* Options at start: enable and timestamp. */
#define HUX_LOG_OPTIONS_DEFAULT 9u
/* Flags at start: every flag but verbose, trace and ftrace. */
#define HUX_LOG_BITS_DEFAULT 0x3FD9Fu

/* The flag default is worked out from all 18 bits, 0x3FFFF, less verbose 0x20, trace 0x40 and
   ftrace 0x200: 0x3FFFF - 0x260 = 0x3FD9F. A flag added as number 18 would be off at start unless
   its mask 0x40000 were added to that value. */
HUX_END_DECLS

#endif
