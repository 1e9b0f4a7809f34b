/*
 * Physical memory mapped through /dev/mem.
 */
#ifndef VEXA_MMAP_H
#define VEXA_MMAP_H

#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

/* Maps physical memory (shared, read-write) through /dev/mem; null on
 * failure. The address must be page-aligned. Never unmapped. */
HUX_API void *vexa_mmap(uint64_t physical_address, uint32_t size, const char *name);

HUX_END_DECLS

#endif
