/*
 * Argument parser: converts an array of text arguments, ended by a null entry,
 * as a compact format says, through the from-string functions of registered
 * datatypes. Each format element converts the next argument:
 *   a character    the datatype with that conversion character ("i", "b", ...);
 *   {name}         the datatype of that name (at most 31 characters);
 *   {%word}        a keyword: the argument must be exactly "word".
 * The results are stored through the pointers that follow the format, as each
 * datatype takes them. 0 when every element converted; otherwise the first
 * negative result (-1 refused, -2 no datatype answers the element), with the
 * reason printed on pvs. Arguments beyond the format are ignored.
 */
#ifndef HUX_SPARSE_H
#define HUX_SPARSE_H

#include <stdarg.h>

#include "hux/api.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

HUX_API int hux_sparse(char **args, hux_pvs *pvs, const char *format, ...);
/* Works on a copy of arglist. */
HUX_API int hux_vsparse(char **args, hux_pvs *pvs, const char *format, va_list arglist);
/* Takes the pointers from *arglist, leaving it advanced past them. */
HUX_API int hux_avsparse(char **args, hux_pvs *pvs, const char *format, va_list *arglist);
/* Converts one argument by conversion character (0 for none) or name. */
HUX_API int hux_avsparse_type(const char *arg, hux_pvs *pvs, char conversion, const char *name,
                              va_list *arglist);

HUX_END_DECLS

#endif
