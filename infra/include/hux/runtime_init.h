/*
 * Start-up of the runtime itself, for the program that loads a driver
 * library: the built-in datatypes and the log handlers' stdio lock. The
 * start-up of the modules linked into a driver library is hux/modules_init.h.
 */
#ifndef HUX_RUNTIME_INIT_H
#define HUX_RUNTIME_INIT_H

#include "hux/api.h"

HUX_BEGIN_DECLS

/* hux_datatypes_init, then hux_log_handler_init. */
HUX_API void __hux_module_init__(void);
/* hux_log_handler_denit, then hux_datatypes_denit. */
HUX_API void __hux_module_denit__(void);

HUX_END_DECLS

#endif
