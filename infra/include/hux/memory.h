/*
 * Memory wrappers of the runtime and the fatal-error exit.
 *
 * The allocation wrappers never hand a failure back to their caller: when the
 * C library cannot satisfy a non-zero request the process ends through
 * hux_die ("memory allocation failed"). A zero size is passed on unchanged;
 * whatever the C library returns for it (possibly a null pointer) is no
 * failure. Everything allocated here, and every string the runtime returns,
 * is released with hux_free.
 */
#ifndef HUX_MEMORY_H
#define HUX_MEMORY_H

#include <stddef.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

/* Source file name without its directories, for messages. */
#ifdef __FILE_NAME__
#define HUX_FILE_NAME __FILE_NAME__
#else
#define HUX_FILE_NAME __FILE__
#endif

HUX_API void *hux_malloc(size_t size);
HUX_API void *hux_zmalloc(size_t size);
HUX_API void *hux_realloc(void *block, size_t size);
HUX_API void hux_free(void *block);

/* hux_memndup(src, len, len). */
HUX_API void *hux_memdup(const void *src, size_t len);
/* Block of max(len, size) bytes holding a copy of the first len bytes of src;
 * the bytes past len are left as allocated. */
HUX_API void *hux_memndup(const void *src, size_t len, size_t size);

/* Zero-filled copy of the non-null string s. */
HUX_API char *hux_strdup(const char *s);
/* Copies at most size bytes of src into dst, NUL-padding as strncpy does; the
 * last of the size bytes is always NUL (size > 0). Returns strlen(src): a
 * result of size or more means the copy was cut. */
HUX_API size_t hux_strlcpy(char *dst, const char *src, size_t size);

/* Logs the message with the flag fatal through the runtime's log "hux",
 * prints it (standard printf rules) and a newline on standard error, and
 * aborts the process. */
HUX_API void hux_die(const char *function, const char *file, int line, const char *format, ...)
    __attribute__((noreturn, format(printf, 4, 5)));

/* HUX_DIE("format", ...): hux_die with the caller's function, file and line. */
#define HUX_DIE(...) hux_die(__func__, HUX_FILE_NAME, __LINE__, __VA_ARGS__)

HUX_END_DECLS

#endif
