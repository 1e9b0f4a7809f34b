/*
 * Output streams (hux_pvs).
 *
 * A stream is an object header followed by an output function that takes a
 * standard printf format (no %{name} extension; that is hux_printf's work),
 * an enable switch and a request counter. Kinds:
 *  - the built-in streams hux_pvs_stdout, hux_pvs_stderr and hux_pvs_none,
 *    statically defined and never freed; the standard FILE is bound at the
 *    first print;
 *  - streams on files opened with hux_pvs_fopen (they own the FILE);
 *  - in-memory buffer streams (hux_pvs_buffer_create), which keep every
 *    printed part as one chunk.
 * Every operation accepts a null stream (see each function).
 */
#ifndef HUX_PVS_H
#define HUX_PVS_H

#include <stdarg.h>
#include <stdint.h>

#include "hux/api.h"
#include "hux/object.h"

HUX_BEGIN_DECLS

typedef struct hux_pvs hux_pvs;

typedef int (*hux_pvs_vprintf_f)(hux_pvs *pvs, const char *format, va_list args);
typedef int (*hux_pvs_isatty_f)(hux_pvs *pvs);

/* Stream subtypes. */
enum {
    HUX_PVS_SUBTYPE_NONE = 0, /* null stream; also every buffer stream */
    HUX_PVS_SUBTYPE_STDOUT = 1,
    HUX_PVS_SUBTYPE_STDERR = 2,
    HUX_PVS_SUBTYPE_FILE = 3
};

struct hux_pvs {
    hux_object object;
    const char *description; /* "{stdout}", "{stderr}", "{none}", "{buffer}", "file:<path>" */
    hux_pvs_vprintf_f vprintf;
    int32_t enabled;         /* zero: output is dropped */
    int32_t counter;         /* print requests, counted even when disabled */
    hux_pvs_isatty_f isatty; /* may be null */
};

/* One printed part of a buffer stream. */
typedef struct hux_pvs_chunk {
    struct hux_pvs_chunk *next;
    char *text;   /* NUL-terminated, owned by the chunk */
    int32_t size; /* characters plus one */
} hux_pvs_chunk;

typedef struct hux_buffer_pvs {
    hux_pvs pvs;
    hux_pvs_chunk *first;
    hux_pvs_chunk *last;
    hux_pvs_chunk *cursor; /* a chunk, the end marker, or null */
    int32_t size;          /* characters held, terminators not counted */
} hux_buffer_pvs;

/* The built-in streams. */
HUX_API extern hux_pvs *const hux_pvs_stdout;
HUX_API extern hux_pvs *const hux_pvs_stderr;
HUX_API extern hux_pvs *const hux_pvs_none;

/* The storage behind hux_pvs_stderr, for constant initialisers (the module log
 * objects) inside the library; code outside the library uses hux_pvs_stderr. */
extern hux_pvs hux_pvs_stderr_storage __attribute__((visibility("hidden")));

/* Null stream: 0. Counts the request; disabled: 0; else the stream's result. */
HUX_API int hux_pvs_vprintf(hux_pvs *pvs, const char *format, va_list args);
HUX_API int hux_pvs_avprintf(hux_pvs *pvs, const char *format, va_list args);
HUX_API int hux_pvs_printf(hux_pvs *pvs, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

/* Null stream: -1; else stores enable and returns 0. */
HUX_API int hux_pvs_enable(hux_pvs *pvs, int enable);
/* Releases a file or buffer stream; nothing for a null or built-in stream. */
HUX_API void hux_pvs_destroy(hux_pvs *pvs);
/* 1 on a terminal, 0 if not, -1 for a null stream or one without the test. */
HUX_API int hux_pvs_isatty(hux_pvs *pvs);
/* The stream's description; "NULL" for a null stream. */
HUX_API const char *hux_pvs_desc_get(hux_pvs *pvs);

/* Stream on fopen(path, mode); null (and no message) when fopen fails. */
HUX_API hux_pvs *hux_pvs_fopen(const char *path, const char *mode);

HUX_API hux_pvs *hux_pvs_buffer_create(void);
/* Characters held; -1 for anything but a buffer stream. */
HUX_API int hux_pvs_buffer_size(hux_pvs *pvs);
/* All chunks joined into a new string (hux_free); null when empty. */
HUX_API char *hux_pvs_buffer_get(hux_pvs *pvs);
/* Next chunk's text (its size plus one through chunk_size, when given); null
 * once a pass is over, after which the next call starts at the first chunk. */
HUX_API char *hux_pvs_buffer_iterate(hux_pvs *pvs, int *chunk_size);
/* Frees every chunk of a buffer stream; nothing for other streams. */
HUX_API void hux_pvs_buffer_reset(hux_pvs *pvs);

HUX_END_DECLS

#endif
