/*
 * Naming of the calling thread, and the memory-checker status of the build.
 */
#ifndef HUX_THREAD_H
#define HUX_THREAD_H

#include <stddef.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

HUX_API int hux_thread_name_set(const char *name);
/* Stores at most size bytes of the calling thread's name; returns buf. */
HUX_API char *hux_thread_name_get(char *buf, size_t size);
/* -1: no memory-checker support is built in. */
HUX_API int hux_valgrind_status(void);

HUX_END_DECLS

#endif
