/*
 * Print engine and formatting into new strings.
 *
 * hux_printf / hux_vprintf accept the standard printf grammar and the typed
 * conversion %{name}, which takes its argument(s) and formats them through
 * the to-string function of the registered datatype called name (see
 * hux/datatype_registry.h). The format is cut into parts of literal text and
 * at most one conversion; each part goes to the stream through hux_pvs_printf
 * / hux_pvs_vprintf, and the result is the sum of those prints' counts.
 *
 * Errors of a typed conversion are printed in place of the value:
 *  "%BADFORMAT" after the pending text when the closing brace is missing
 *  (the print ends), "{error:unknown type <name>}" for an unregistered name
 *  (the print ends), and for a name longer than the 31-character name area,
 *  an empty name, a datatype without a to-string function, or a to-string
 *  function that leaves its result empty, an error text of its own in place
 *  of the value (see the engine's source for the texts).
 */
#ifndef HUX_PRINTF_H
#define HUX_PRINTF_H

#include <stdarg.h>
#include <stddef.h>

#include "hux/api.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

HUX_API int hux_vprintf(hux_pvs *pvs, const char *format, va_list args);
HUX_API int hux_printf(hux_pvs *pvs, const char *format, ...);

/* The standard vsnprintf / snprintf; no typed conversions. */
HUX_API int hux_vsnprintf(char *buf, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));
HUX_API int hux_snprintf(char *buf, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

/* Standard printf rules, at most 126 characters kept; a new string. */
HUX_API char *hux_vfstrdup(const char *format, va_list args) __attribute__((format(printf, 1, 0)));
HUX_API char *hux_fstrdup(const char *format, ...) __attribute__((format(printf, 1, 2)));

/* Full print engine, no length limit; a new string, or null for empty output. */
HUX_API char *hux_vdfstrdup(const char *format, va_list args);
HUX_API char *hux_dfstrdup(const char *format, ...);

HUX_END_DECLS

#endif
