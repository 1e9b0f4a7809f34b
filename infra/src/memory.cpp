// Memory wrappers and the fatal-error exit.

#include "hux/memory.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "hux/log.h"
#include "hux/pvs.h"

namespace
{

// Set while a thread is inside hux_die, so that a failure in its own logging
// (for example an allocation while memory is exhausted) ends the process
// instead of recursing.
thread_local bool dying = false;

} // namespace

extern "C" {

// A size of zero may give null, which does not count as a failure. For other sizes callers need no
// null check, because hux_die ends in abort.
HUX_API void *hux_malloc(size_t size)
{
    void *block = std::malloc(size);
    if (block == nullptr && size != 0)
        hux_die("hux_malloc", HUX_FILE_NAME, __LINE__, "memory allocation failed");
    return block;
}

HUX_API void *hux_zmalloc(size_t size)
{
    void *block = std::calloc(1, size);
    if (block == nullptr && size != 0)
        hux_die("hux_zmalloc", HUX_FILE_NAME, __LINE__, "memory allocation failed");
    return block;
}

// The old pointer must not be used after this call, as the block may have moved. A null block
// makes it a plain allocation.
HUX_API void *hux_realloc(void *block, size_t size)
{
    void *moved = std::realloc(block, size);
    if (moved == nullptr && size != 0)
        hux_die("hux_realloc", HUX_FILE_NAME, __LINE__, "memory allocation failed");
    return moved;
}

HUX_API void hux_free(void *block)
{
    std::free(block);
}

HUX_API void *hux_memdup(const void *src, size_t len)
{
    return hux_memndup(src, len, len);
}

// Allocates the larger of len and size but copies len bytes: len 3 with size 8 gives 8 bytes, the
// last 5 uninitialised. With a null src nothing is copied.
HUX_API void *hux_memndup(const void *src, size_t len, size_t size)
{
    void *block = hux_malloc(len > size ? len : size);
    if (len != 0 && src != nullptr)
        std::memcpy(block, src, len);
    return block;
}

HUX_API char *hux_strdup(const char *s)
{
    size_t len = std::strlen(s);
    // The zeroed block supplies the closing NUL, since the copy below stops before it.
    char *copy = static_cast<char *>(hux_zmalloc(len + 1));
    std::memcpy(copy, s, len);
    return copy;
}

HUX_API size_t hux_strlcpy(char *dst, const char *src, size_t size)
{
    size_t len = std::strlen(src);
    if (size > 0) {
        // strncpy writes no NUL when src fills the buffer, so the last byte is set by hand.
        // "hello" with size 4 stores "hel" and returns 5; a result of size or more means the text
        // was cut.
        std::strncpy(dst, src, size);
        dst[size - 1] = '\0';
    }
    return len;
}

HUX_API void hux_die(const char *function, const char *file, int line, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    if (!dying) {
        dying = true;
        va_list copy;
        va_copy(copy, args);
        hux_log_vcommon(&__hux_log_hux__, HUX_LOG_FLAG_FATAL, nullptr, 0, function, file, line,
                        format, copy);
        va_end(copy);
    }
    hux_pvs_vprintf(hux_pvs_stderr, format, args);
    va_end(args);
    hux_pvs_printf(hux_pvs_stderr, "\n");
    std::abort();
}

} // extern "C"
