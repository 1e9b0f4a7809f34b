// The model-A module: the platform name the system interface reports,
// and, as its messages name it, the log object every message goes through
// and the tag every message text starts with.
#pragma once

#include "x86_64_tarn_m71_q5/module.h"

#define BOARD_MESSAGE_TAG "[x86_64_tarn_m71_q5]"

namespace board
{

inline constexpr const char *platform_name = X86_64_TARN_M71_Q5_PLATFORM_NAME;

inline constexpr hux_log *log_object = &__hux_log_x86_64_tarn_m71_q5__;

} // namespace board
