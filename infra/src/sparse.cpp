// Argument parser over the datatype registry.

#include "hux/sparse.h"

#include <cstring>

#include "hux/datatype_registry.h"

namespace
{

// Room of a datatype name between braces in a format.
constexpr size_t name_max = 31;

} // namespace

extern "C" {

// Handles one format item. A name that starts with '%' is a keyword the argument must equal, and
// takes nothing from arglist; anything else goes to the from_string of the datatype found. Returns
// -1 for a missing or wrong argument, -2 when no datatype can parse it, else what from_string
// returned.
HUX_API int hux_avsparse_type(const char *arg, hux_pvs *pvs, char conversion, const char *name,
                              va_list *arglist)
{
    // Reached when the arguments run out before the format does; it fails without printing a
    // message.
    if (arg == nullptr) {
        return -1;
    }
    if (name != nullptr && name[0] == '%') {
        const char *keyword = name + 1;
        if (keyword[0] == '\0') {
            return -1;
        }
        if (strcmp(keyword, arg) == 0) {
            return 0;
        }
        hux_pvs_printf(pvs, "expected '%s', not '%s'\n", keyword, arg);
        return -1;
    }
    hux_datatype *dt = hux_datatype_find(conversion, name);
    if (dt == nullptr) {
        hux_pvs_printf(pvs, "<bug: no handler for type '%c:%s'>\n",
                       conversion != 0 ? conversion : '.',
                       name != nullptr && name[0] != '\0' ? name : "[NULL]");
        return -2;
    }
    if (dt->from_string == nullptr) {
        // A datatype that only formats cannot take a text.
        hux_pvs_printf(pvs, "<bug: type '%c:%s' cannot parse '%s'>\n",
                       dt->conversion != 0 ? dt->conversion : '.',
                       dt->name != nullptr ? dt->name : "[NULL]", arg);
        return -2;
    }
    hux_datatype_context ctx = {dt, pvs};
    const int rv = dt->from_string(&ctx, arg, arglist);
    if (rv < 0 && dt->desc != nullptr) {
        hux_pvs_printf(pvs, "'%s' is not a valid %s\n", arg, dt->desc);
    }
    return rv;
}

// Here k counts format items while p walks characters, so a braced name uses up one argument. With
// "a{%to}b", args[0] goes to 'a', args[1] must be "to" and args[2] goes to 'b'. The first failing
// item ends the parse; items before it have already been handled.
HUX_API int hux_avsparse(char **args, hux_pvs *pvs, const char *format, va_list *arglist)
{
    if (format == nullptr) {
        return 0;
    }
    int k = 0;
    for (const char *p = format; *p != '\0'; p++, k++) {
        const char *arg = args != nullptr ? args[k] : nullptr;
        int rv;
        if (*p == '{') {
            const char *end = strchr(p + 1, '}');
            if (end == nullptr) {
                return -1;
            }
            const auto len = static_cast<size_t>(end - (p + 1));
            // Must come before the memcpy, which would otherwise run past name.
            if (len > name_max) {
                hux_pvs_printf(pvs, "<bug: type name '%.*s' longer than %zu characters>\n",
                               static_cast<int>(len), p + 1, name_max);
                return -1;
            }
            // Zero-filled and one byte longer than the limit, so even a name of 31 characters ends
            // in a NUL.
            char name[name_max + 1] = {};
            memcpy(name, p + 1, len);
            rv = hux_avsparse_type(arg, pvs, 0, name, arglist);
            // Leaves p on the closing brace; the loop's increment then steps past it.
            p = end;
        } else {
            rv = hux_avsparse_type(arg, pvs, *p, nullptr, arglist);
        }
        if (rv < 0) {
            return rv;
        }
    }
    return 0;
}

HUX_API int hux_vsparse(char **args, hux_pvs *pvs, const char *format, va_list arglist)
{
    va_list copy;
    // Where va_list is an array type, the parameter has decayed to a pointer and its address is no
    // va_list *. The local copy has the proper type.
    va_copy(copy, arglist);
    const int rv = hux_avsparse(args, pvs, format, &copy);
    va_end(copy);
    return rv;
}

HUX_API int hux_sparse(char **args, hux_pvs *pvs, const char *format, ...)
{
    va_list ap;
    va_start(ap, format);
    const int rv = hux_avsparse(args, pvs, format, &ap);
    va_end(ap);
    return rv;
}

} // extern "C"
