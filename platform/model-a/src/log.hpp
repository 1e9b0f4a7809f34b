// Message macros of the model-A module: every text starts with the module tag.
#pragma once

#include "x86_64_tarn_m71_q5/module.h"

#define MODEL_A_LOG(flag, fmt, ...)                                                                \
    HUX_LOG_COMMON(&__hux_log_x86_64_tarn_m71_q5__, (flag), "[x86_64_tarn_m71_q5] " fmt,           \
                   ##__VA_ARGS__)
#define MODEL_A_ERROR(fmt, ...) MODEL_A_LOG(HUX_LOG_FLAG_ERROR, fmt, ##__VA_ARGS__)
#define MODEL_A_WARN(fmt, ...) MODEL_A_LOG(HUX_LOG_FLAG_WARN, fmt, ##__VA_ARGS__)
#define MODEL_A_INFO(fmt, ...) MODEL_A_LOG(HUX_LOG_FLAG_INFO, fmt, ##__VA_ARGS__)
#define MODEL_A_VERBOSE(fmt, ...) MODEL_A_LOG(HUX_LOG_FLAG_VERBOSE, fmt, ##__VA_ARGS__)
#define MODEL_A_INTERNAL(fmt, ...) MODEL_A_LOG(HUX_LOG_FLAG_INTERNAL, fmt, ##__VA_ARGS__)
