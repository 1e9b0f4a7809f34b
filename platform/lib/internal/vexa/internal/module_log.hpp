// The one shape of a module's message macros. Each module defines its
// macros in one line each over this one, with its log object and its tag:
//
//   #define VEXALIB_ERROR(...) VEXA_MODULE_LOG(&__hux_log_vexalib__, "[vexalib]",
//                                              HUX_LOG_FLAG_ERROR, __VA_ARGS__)
//
// The message text is the tag, a blank and the format. A message leaves
// errno as the failed call set it, so that a caller can still report it.
#pragma once

#include <cerrno>

#include "hux/log.h"

#define VEXA_MODULE_LOG(logp, tag, flag, ...)                                                      \
    do {                                                                                           \
        const int vexa_module_log_saved_errno = errno;                                             \
        HUX_LOG_COMMON((logp), (flag), tag " " __VA_ARGS__);                                       \
        errno = vexa_module_log_saved_errno;                                                       \
    } while (0)
