// The C library's allocator under its own names (__libc_malloc and its
// siblings), wrapped by the standard names: a program's own definitions take
// the place of the C library's for every object loaded into it, the driver
// library included.

#include "alloc_count.h"

#include <cstddef>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
}

namespace
{

thread_local uint64_t count__ = 0;

} // namespace

namespace bench
{

uint64_t allocations()
{
    return count__;
}

} // namespace bench

extern "C" {

void *malloc(size_t size)
{
    count__++;
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    count__++;
    return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size)
{
    count__++;
    return __libc_realloc(block, size);
}

} // extern "C"
