// Message macros of the platform module, in the shape every module's take:
// the text goes through the board's log object with the board's tag in
// front ("[x86_64_tarn_m71_q5] " on model A).
#pragma once

#include "board/module.hpp"
#include "vexa/internal/module_log.hpp"

#define PLATFORM_LOG(flag, ...)                                                                    \
    VEXA_MODULE_LOG(board::log_object, BOARD_MESSAGE_TAG, flag, __VA_ARGS__)

#define PLATFORM_ERROR(...) PLATFORM_LOG(HUX_LOG_FLAG_ERROR, __VA_ARGS__)
#define PLATFORM_WARN(...) PLATFORM_LOG(HUX_LOG_FLAG_WARN, __VA_ARGS__)
#define PLATFORM_INFO(...) PLATFORM_LOG(HUX_LOG_FLAG_INFO, __VA_ARGS__)
#define PLATFORM_VERBOSE(...) PLATFORM_LOG(HUX_LOG_FLAG_VERBOSE, __VA_ARGS__)
#define PLATFORM_INTERNAL(...) PLATFORM_LOG(HUX_LOG_FLAG_INTERNAL, __VA_ARGS__)
