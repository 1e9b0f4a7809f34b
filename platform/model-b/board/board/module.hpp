// The model-B module: the platform name the system interface reports,
// and, as its messages name it, the log object every message goes through
// and the tag every message text starts with.
#pragma once

#include "x86_64_tarn_m73_q6/module.h"

#define BOARD_MESSAGE_TAG "[x86_64_tarn_m73_q6]"

namespace board
{

inline constexpr const char *platform_name = X86_64_TARN_M73_Q6_PLATFORM_NAME;

inline constexpr hux_log *log_object = &__hux_log_x86_64_tarn_m73_q6__;

} // namespace board
