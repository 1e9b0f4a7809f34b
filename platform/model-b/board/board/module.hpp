// The model-B module as its messages name it: the log object every message
// goes through and the tag every message text starts with.
#pragma once

#include "x86_64_tarn_m73_q6/module.h"

#define BOARD_MESSAGE_TAG "[x86_64_tarn_m73_q6]"

namespace board
{

inline constexpr hux_log *log_object = &__hux_log_x86_64_tarn_m73_q6__;

} // namespace board
