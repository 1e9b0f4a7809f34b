/*
 * zub: nested, indented text on an output stream. Lines print at the current
 * level (level x indent_factor units, the last unit replaced by the
 * terminator); zub_push prints a heading followed by " = {" and opens a deeper
 * level, zub_pop closes it with "}".
 *
 * A formatter can be passed where a stream is expected (&zub->inherit_pvs); a
 * callee that makes its own formatter from that stream with zub_init goes on
 * at the caller's level on the caller's stream. Printing to the embedded
 * stream itself writes nothing.
 */
#ifndef ZUB_ZUB_H
#define ZUB_ZUB_H

#include <stdarg.h>
#include <stdint.h>

#include "hux/api.h"
#include "hux/config_table.h"
#include "hux/log.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

typedef struct zub_object {
    hux_pvs *pvs;                  /* where all text goes */
    int32_t level;                 /* current nesting level */
    int32_t indent_factor;         /* indentation units per level */
    const char *push_string;       /* after a heading that opens a level */
    const char *pop_string;        /* closing line; null: nothing is printed */
    const char *indent_string;     /* one indentation unit */
    const char *indent_terminator; /* printed once after the units */
    hux_pvs inherit_pvs;           /* stands for the formatter as a stream */
} zub_object;

/* -1 when either is null. From another formatter's embedded stream: copies
 * that formatter and returns 1. Otherwise starts afresh on pvs, returns 0. */
HUX_API int zub_init(zub_object *zub, hux_pvs *pvs);

HUX_API int zub_push(zub_object *zub, const char *format, ...);
HUX_API int zub_vpush(zub_object *zub, const char *format, va_list args);
HUX_API int zub_pop(zub_object *zub);
HUX_API int zub_indent(zub_object *zub);
/* Indented line with a newline; returns the newline print's count. */
HUX_API int zub_iprintf(zub_object *zub, const char *format, ...);
HUX_API int zub_ivprintf(zub_object *zub, const char *format, va_list args);
/* Indented text without a newline; returns 0. */
HUX_API int zub_iprintfn(zub_object *zub, const char *format, ...);
HUX_API int zub_ivprintfn(zub_object *zub, const char *format, va_list args);
/* Text without indentation; returns the print engine's count. */
HUX_API int zub_uprintf(zub_object *zub, const char *format, ...);
HUX_API int zub_uvprintf(zub_object *zub, const char *format, va_list args);

HUX_CONFIG_DECLARE(zub);

/* The module's log object "zub". */
HUX_LOG_STRUCT_DECLARE(zub);

/* Registers the log object "zub". */
HUX_API void __zub_module_init__(void);

HUX_END_DECLS

#endif
