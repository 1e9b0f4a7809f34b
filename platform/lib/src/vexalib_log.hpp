// Message macros of the support library: every text goes through the
// vexalib log object with the module name in front.
#pragma once

#include <cerrno>

#include "hux/log.h"
#include "vexa/vexalib.h"

// A message leaves errno as the failed call set it.
#define VEXALIB_LOG__(flag, ...)                                                                   \
    do {                                                                                           \
        const int vexalib_saved_errno__ = errno;                                                   \
        HUX_LOG_COMMON(&__hux_log_vexalib__, (flag), "[vexalib] " __VA_ARGS__);                    \
        errno = vexalib_saved_errno__;                                                             \
    } while (0)

#define VEXALIB_MSG(...) VEXALIB_LOG__(HUX_LOG_FLAG_MSG, __VA_ARGS__)
#define VEXALIB_ERROR(...) VEXALIB_LOG__(HUX_LOG_FLAG_ERROR, __VA_ARGS__)
#define VEXALIB_WARN(...) VEXALIB_LOG__(HUX_LOG_FLAG_WARN, __VA_ARGS__)
#define VEXALIB_VERBOSE(...) VEXALIB_LOG__(HUX_LOG_FLAG_VERBOSE, __VA_ARGS__)
#define VEXALIB_INTERNAL(...) VEXALIB_LOG__(HUX_LOG_FLAG_INTERNAL, __VA_ARGS__)
