// Message macros of the support library: every text goes through the
// vexalib log object with the module name in front.
#pragma once

#include "vexa/internal/module_log.hpp"
#include "vexa/vexalib.h"

#define VEXALIB_LOG(flag, ...) VEXA_MODULE_LOG(&__hux_log_vexalib__, "[vexalib]", flag, __VA_ARGS__)

#define VEXALIB_MSG(...) VEXALIB_LOG(HUX_LOG_FLAG_MSG, __VA_ARGS__)
#define VEXALIB_ERROR(...) VEXALIB_LOG(HUX_LOG_FLAG_ERROR, __VA_ARGS__)
#define VEXALIB_WARN(...) VEXALIB_LOG(HUX_LOG_FLAG_WARN, __VA_ARGS__)
#define VEXALIB_VERBOSE(...) VEXALIB_LOG(HUX_LOG_FLAG_VERBOSE, __VA_ARGS__)
#define VEXALIB_INTERNAL(...) VEXALIB_LOG(HUX_LOG_FLAG_INTERNAL, __VA_ARGS__)
