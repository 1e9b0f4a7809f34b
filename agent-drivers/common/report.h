// Warnings and traces of a forwarding-agent driver on standard error.
//
// A report is written in two steps, a prefix naming the driver's source and
// line, then the message. The agent's DEBUG_THRESHOLD decides which reports
// appear: errors when it is at most 4, debug traces when it is at most 1.
#ifndef AGENT_DRIVER_COMMON_REPORT_H
#define AGENT_DRIVER_COMMON_REPORT_H

#include <cstdarg>
#include <cstdio>

#include "agent_driver/agent.h"

namespace agent_driver
{

enum class report_kind { error, debug };

constexpr unsigned error_threshold = 4;
constexpr unsigned debug_threshold = 1;

[[gnu::format(printf, 4, 5)]] inline void report(report_kind kind, const char *source,
                                                 unsigned line, const char *format, ...)
{
    const bool error = kind == report_kind::error;
    if (DEBUG_THRESHOLD > (error ? error_threshold : debug_threshold))
        return;
    std::fprintf(stderr, error ? "ERR: %20s:%-4u:: " : "DBG: %20s:%-4u:: ", source, line);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

} // namespace agent_driver

// The source name is the driver's own (REPORT_SOURCE, defined by each driver).
#define REPORT_ERROR(...)                                                                          \
    ::agent_driver::report(::agent_driver::report_kind::error, REPORT_SOURCE, __LINE__, __VA_ARGS__)
#define REPORT_DEBUG(...)                                                                          \
    ::agent_driver::report(::agent_driver::report_kind::debug, REPORT_SOURCE, __LINE__, __VA_ARGS__)

#endif
