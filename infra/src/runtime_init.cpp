// Start-up and shut-down of the runtime's own module.

#include "hux/runtime_init.h"

#include "hux/builtin_datatypes.h"
#include "hux/log_handler.h"

extern "C" {

HUX_API void __hux_module_init__(void)
{
    hux_datatypes_init();
    hux_log_handler_init();
}

HUX_API void __hux_module_denit__(void)
{
    hux_log_handler_denit();
    hux_datatypes_denit();
}

} // extern "C"
