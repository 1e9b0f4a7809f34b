// The formatter's module: its log object and start-up.

#include "zub/zub.h"

extern "C" {

HUX_LOG_STRUCT_DEFINE(zub);

HUX_API void __zub_module_init__(void)
{
    hux_log_register(&__hux_log_zub__);
}

} // extern "C"
