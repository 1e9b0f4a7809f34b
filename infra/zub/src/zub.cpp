// Indented output formatter.

#include "zub/zub.h"

#include <cstddef>
#include <cstring>

#include "hux/log_enums.h"
#include "hux/printf.h"

// Formatters live in their callers' storage: the layout is part of the interface.
static_assert(offsetof(zub_object, pvs) == 0);
static_assert(offsetof(zub_object, level) == 8);
static_assert(offsetof(zub_object, indent_factor) == 12);
static_assert(offsetof(zub_object, push_string) == 16);
static_assert(offsetof(zub_object, pop_string) == 24);
static_assert(offsetof(zub_object, indent_string) == 32);
static_assert(offsetof(zub_object, indent_terminator) == 40);
static_assert(offsetof(zub_object, inherit_pvs) == 48);
static_assert(sizeof(zub_object) == 48 + sizeof(hux_pvs));

namespace
{

constexpr int32_t default_indent_factor = 4;
constexpr int32_t default_indent_initial = 2;
constexpr const char *default_push_string = " = {";
constexpr const char *default_pop_string = "}";
constexpr const char *default_indent_string = " ";
constexpr const char *default_indent_terminator = " ";

// Output function of the embedded stream. The stream is disabled, so this runs
// only when someone calls it directly: a callee that printed to the stream
// instead of making its own formatter from it.
int zub_inherit_vprintf__(hux_pvs *pvs, const char *format, va_list)
{
    // The text is logged unformatted, and a null format is replaced because it is printed with %s.
    HUX_LOG_COMMON(&__hux_log_zub__, HUX_LOG_FLAG_INTERNAL,
                   "[zub] zub_inherit_vprintf() called: pvs=%p fmt='%s'", static_cast<void *>(pvs),
                   format != nullptr ? format : "");
    HUX_LOG_COMMON(&__hux_log_zub__, HUX_LOG_FLAG_INTERNAL,
                   "[zub] The caller was expected to create an ZUB object for output.");
    return -1;
}

// Zeroing leaves the embedded stream disabled, and the cookie leads from it back to its formatter.
// Since the cookie is the formatter's own address, a formatter copied by plain assignment would
// still refer to the old one until this runs again.
void inherit_setup(zub_object *zub)
{
    memset(&zub->inherit_pvs, 0, sizeof zub->inherit_pvs);
    zub->inherit_pvs.object.cookie = zub;
    zub->inherit_pvs.vprintf = zub_inherit_vprintf__;
}

} // namespace

extern "C" {

HUX_API int zub_init(zub_object *zub, hux_pvs *pvs)
{
    if (zub == nullptr || pvs == nullptr) {
        return -1;
    }
    // The output function marks an embedded stream; only then is the cookie known to point to a
    // formatter.
    if (pvs->vprintf == zub_inherit_vprintf__) {
        const auto *parent = static_cast<const zub_object *>(pvs->object.cookie);
        // They are equal when a formatter is initialised from its own embedded stream; its
        // settings then stay as they are. Otherwise the child gets a copy, so its later level
        // changes do not reach the parent.
        if (parent != zub) {
            *zub = *parent;
        }
        // The copied cookie still names the parent, so the embedded stream is set up anew for this
        // formatter.
        inherit_setup(zub);
        return 1;
    }
    memset(zub, 0, sizeof *zub);
    zub->pvs = pvs;
    zub->level = default_indent_initial;
    zub->indent_factor = default_indent_factor;
    zub->push_string = default_push_string;
    zub->pop_string = default_pop_string;
    zub->indent_string = default_indent_string;
    zub->indent_terminator = default_indent_terminator;
    inherit_setup(zub);
    return 0;
}

// The terminator takes the place of the last unit. The starting level 2 with factor 4 gives 7
// units and the terminator, 8 columns with the default strings. At level 0 units is -1, so the
// loop is skipped and just the terminator is printed.
HUX_API int zub_indent(zub_object *zub)
{
    const int32_t units = zub->level * zub->indent_factor - 1;
    for (int32_t i = 0; i < units; i++) {
        hux_printf(zub->pvs, "%s", zub->indent_string);
    }
    hux_printf(zub->pvs, "%s", zub->indent_terminator);
    return 0;
}

HUX_API int zub_vpush(zub_object *zub, const char *format, va_list args)
{
    zub_indent(zub);
    hux_vprintf(zub->pvs, format, args);
    hux_printf(zub->pvs, "%s\n", zub->push_string);
    // Raised only after the heading is out, so the heading stays at the outer level and the lines
    // that follow are one level deeper.
    zub->level++;
    return 0;
}

HUX_API int zub_push(zub_object *zub, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int rv = zub_vpush(zub, format, args);
    va_end(args);
    return rv;
}

HUX_API int zub_pop(zub_object *zub)
{
    // Lowered before printing, so that the closing line is aligned with the heading of the
    // matching zub_push. This also happens when pop_string is null and nothing is printed.
    zub->level--;
    if (zub->pop_string != nullptr) {
        zub_indent(zub);
        hux_printf(zub->pvs, "%s\n", zub->pop_string);
    }
    return 0;
}

HUX_API int zub_ivprintf(zub_object *zub, const char *format, va_list args)
{
    zub_indent(zub);
    hux_vprintf(zub->pvs, format, args);
    // The newline is printed separately, so the caller's format needs none of its own.
    return hux_printf(zub->pvs, "\n");
}

HUX_API int zub_iprintf(zub_object *zub, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int rv = zub_ivprintf(zub, format, args);
    va_end(args);
    return rv;
}

// Leaves the line open, so that zub_uprintf or zub_uvprintf can continue it without a second
// indentation.
HUX_API int zub_ivprintfn(zub_object *zub, const char *format, va_list args)
{
    zub_indent(zub);
    hux_vprintf(zub->pvs, format, args);
    return 0;
}

HUX_API int zub_iprintfn(zub_object *zub, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int rv = zub_ivprintfn(zub, format, args);
    va_end(args);
    return rv;
}

// Ignores the level and adds no newline; the caller has to end the line.
HUX_API int zub_uvprintf(zub_object *zub, const char *format, va_list args)
{
    return hux_vprintf(zub->pvs, format, args);
}

HUX_API int zub_uprintf(zub_object *zub, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const int rv = zub_uvprintf(zub, format, args);
    va_end(args);
    return rv;
}

} // extern "C"
