/*
 * Module start-up entry of a platform driver library. The loading program
 * calls hux_modules_init once after dlopen; it runs the initialiser of every
 * module linked into the library, in build order, and returns their count.
 * The runtime's own start-up, which the loading program calls separately, is
 * in hux/runtime_init.h.
 */
#ifndef HUX_MODULES_INIT_H
#define HUX_MODULES_INIT_H

#include "hux/api.h"

HUX_BEGIN_DECLS

HUX_API int hux_modules_init(void);

HUX_END_DECLS

#endif
