// The runtime's enumeration families: result codes and the log enumerations.

#include "hux/enum.h"
#include "hux/error.h"
#include "hux/log_enums.h"

extern "C" {

HUX_ENUM_DEFINE(hux_error, HUX_ERROR_ENTRIES)
HUX_ENUM_DEFINE_NO_VALID(hux_log_flag, HUX_LOG_FLAG_ENTRIES)
HUX_ENUM_DEFINE(hux_log_bit, HUX_LOG_BIT_ENTRIES)
HUX_ENUM_DEFINE(hux_log_option, HUX_LOG_OPTION_ENTRIES)
HUX_ENUM_DEFINE(hux_log_option_bit, HUX_LOG_OPTION_BIT_ENTRIES)
HUX_ENUM_DEFINE_NO_VALID(hux_log_handler_option, HUX_LOG_HANDLER_OPTION_ENTRIES)
HUX_ENUM_DEFINE(hux_log_handler_flag, HUX_LOG_HANDLER_FLAG_ENTRIES)

} // extern "C"

// Each bit enumeration is its flag enumeration shifted.
static_assert(HUX_LOG_BIT_SYSLOG_DEBUG == 1 << HUX_LOG_FLAG_SYSLOG_DEBUG);
static_assert(HUX_LOG_BIT_FTRACE == 1 << HUX_LOG_FLAG_FTRACE);
static_assert(HUX_LOG_OPTION_BIT_TIMESTAMP == 1 << HUX_LOG_OPTION_TIMESTAMP);
static_assert(HUX_LOG_HANDLER_FLAG_TO_STDERR == 1 << HUX_LOG_HANDLER_OPTION_TO_STDERR);
