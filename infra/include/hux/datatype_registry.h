/*
 * Datatype registry: the formatters and parsers behind %{name} conversions
 * and the argument parser.
 *
 * A datatype has a conversion character (or 0) and/or a name, and a from-string
 * and/or a to-string function. Both functions take their values from the
 * argument list, which they get by address so that they leave it advanced past
 * what they consumed and the caller can go on with the next conversion:
 *   from_string(ctx, text, &args): parses text and stores through pointers
 *       taken from args; 0 on success, negative on failure (complaints are
 *       printed on ctx->pvs);
 *   to_string(ctx, &args, &slot): stores a new string (hux_malloc'ed, freed
 *       by the caller) in slot; 0 on success, negative on failure.
 * The registry keeps its own copy of each record, in registration order; the
 * strings and the cookie are not copied and must outlive the registration.
 * The datatypes the runtime registers itself, and datatypes made from tables
 * of names, are in hux/builtin_datatypes.h.
 */
#ifndef HUX_DATATYPE_REGISTRY_H
#define HUX_DATATYPE_REGISTRY_H

#include <stdarg.h>

#include "hux/api.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

typedef struct hux_datatype hux_datatype;

typedef struct hux_datatype_context {
    hux_datatype *dt;
    hux_pvs *pvs;
} hux_datatype_context;

typedef int (*hux_datatype_from_string_f)(hux_datatype_context *ctx, const char *text,
                                          va_list *args);
typedef int (*hux_datatype_to_string_f)(hux_datatype_context *ctx, va_list *args, char **slot);

struct hux_datatype {
    hux_datatype *prev;
    hux_datatype *next;
    char conversion;  /* 0 for none */
    const char *name; /* may be null */
    const char *desc; /* may be null */
    hux_datatype_from_string_f from_string;
    hux_datatype_to_string_f to_string;
    void *cookie; /* map datatypes: the table of names and values */
};

/* First record, in registration order, matching (conversion, name): conversion
 * 0 matches any character, a null or empty name matches any record. Null when
 * both are empty or nothing matches. */
HUX_API hux_datatype *hux_datatype_find(char conversion, const char *name);
HUX_API int hux_datatype_register(char conversion, const char *name, const char *desc,
                                  hux_datatype_from_string_f from_string,
                                  hux_datatype_to_string_f to_string, void *cookie);
/* -1 for a null record, one with neither conversion nor name, or one with
 * neither function. Otherwise replaces the first matching record (if any) by a
 * copy appended at the end, and returns 0. */
HUX_API int hux_datatype_register_struct(const hux_datatype *record);
/* Removes the first matching record, if any; returns 0. */
HUX_API int hux_datatype_unregister(char conversion, const char *name);

HUX_END_DECLS

#endif
