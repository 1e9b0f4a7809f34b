/*
 * Access to small files, mostly sysfs attributes of kernel drivers. Every
 * function takes the path as a printf-style format with its arguments
 * (formatted by the standard vsnprintf, cut to 4094 characters), opens,
 * transfers with a single system call and closes. A path that names a
 * UNIX-domain socket is connected to instead of opened.
 *
 * Each function has a variadic form and a va_list form with a 'v' after
 * "vexa_file_". Results are ST_* codes of "vexa/status.h".
 */
#ifndef VEXA_FILE_H
#define VEXA_FILE_H

#include <stdarg.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

/* Longest path kept after formatting. */
#define VEXA_FILE_PATH_MAX 4094

#if defined(__GNUC__)
#define VEXA_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VEXA_PRINTF_LIKE(fmt, args)
#endif

/* Opens the path with the given open flags. Returns the descriptor (the
 * caller closes it) or ST_MISSING; with log non-zero a failure is logged. */
HUX_API int vexa_file_open(int flags, int log, const char *fmt, ...) VEXA_PRINTF_LIKE(3, 4);
HUX_API int vexa_file_vopen(int flags, int log, const char *fmt, va_list args)
    VEXA_PRINTF_LIKE(3, 0);

/* One read of up to capacity bytes; the count read is stored in *len. */
HUX_API int vexa_file_read(void *dst, int capacity, int *len, const char *fmt, ...)
    VEXA_PRINTF_LIKE(4, 5);
HUX_API int vexa_file_vread(void *dst, int capacity, int *len, const char *fmt, va_list args)
    VEXA_PRINTF_LIKE(4, 0);

/* The leading decimal integer of the file (as atoi parses it: no digits
 * give 0); a number that does not fit an int gives ST_INTERNAL and leaves
 * value alone. */
HUX_API int vexa_file_read_int(int *value, const char *fmt, ...) VEXA_PRINTF_LIKE(2, 3);
HUX_API int vexa_file_vread_int(int *value, const char *fmt, va_list args) VEXA_PRINTF_LIKE(2, 0);

/* One write of exactly len bytes. */
HUX_API int vexa_file_write(const void *src, int len, const char *fmt, ...) VEXA_PRINTF_LIKE(3, 4);
HUX_API int vexa_file_vwrite(const void *src, int len, const char *fmt, va_list args)
    VEXA_PRINTF_LIKE(3, 0);

/* Writes the string together with its terminating zero byte. */
HUX_API int vexa_file_write_str(const char *str, const char *fmt, ...) VEXA_PRINTF_LIKE(2, 3);
HUX_API int vexa_file_vwrite_str(const char *str, const char *fmt, va_list args)
    VEXA_PRINTF_LIKE(2, 0);

/* Writes the value as "%d" followed by a zero byte. */
HUX_API int vexa_file_write_int(int value, const char *fmt, ...) VEXA_PRINTF_LIKE(2, 3);
HUX_API int vexa_file_vwrite_int(int value, const char *fmt, va_list args) VEXA_PRINTF_LIKE(2, 0);

/* The largest integer (at least 0) read from the files of a list ended by
 * a null entry. Each entry is a path taken literally, not a format. */
HUX_API int vexa_file_read_int_max(int *value, const char *const *paths);

HUX_END_DECLS

#endif
