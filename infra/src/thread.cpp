// Thread names and the memory-checker status.

#include "hux/thread.h"

#include <cstring>

#include <sys/prctl.h>

namespace
{

// The kernel keeps at most 15 characters and the terminator.
constexpr size_t thread_name_max = 16;

} // namespace

extern "C" {

HUX_API int hux_thread_name_set(const char *name)
{
    return prctl(PR_SET_NAME, name, 0, 0, 0);
}

HUX_API char *hux_thread_name_get(char *buf, size_t size)
{
    if (buf == nullptr || size == 0) {
        return buf;
    }
    buf[0] = '\0';
    char name[thread_name_max + 1] = {};
    if (prctl(PR_GET_NAME, name, 0, 0, 0) == 0) {
        const size_t len = strnlen(name, thread_name_max);
        const size_t n = len < size - 1 ? len : size - 1;
        memcpy(buf, name, n);
        buf[n] = '\0';
    }
    return buf;
}

HUX_API int hux_valgrind_status(void)
{
    return -1;
}

} // extern "C"
