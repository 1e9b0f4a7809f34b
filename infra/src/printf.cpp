// The print engine: standard printf grammar plus typed %{name} conversions,
// and formatting into new strings.
//
// The format is cut into parts of literal text with at most one conversion.
// Each part goes to the stream on its own, with a copy of the engine's
// argument list, and the engine then steps its list past the arguments that
// part took, so that mixed standard and typed conversions take their
// arguments in order.

#include "hux/printf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hux/datatype.h"
#include "hux/memory.h"
#include "hux/pvs.h"

namespace
{

constexpr char conversion_set__[] = "diuoxXfFeEgGaAcspn";
// Longest name of a typed conversion.
constexpr size_t type_name_max__ = 31;

bool is_conversion__(char c)
{
    return c != '\0' && std::strchr(conversion_set__, c) != nullptr;
}

// Steps args past the arguments that the standard formatter took for one
// printed part. A part normally holds one conversion, but an unrecognised
// conversion (%m, %S, ...) runs on to the next conversion character, so a
// part may hold several conversions and literal text with stars or
// letters of the conversion set in it ("%m (code %d)" is cut after its "c").
// Each conversion is therefore read as the formatter reads it: a star in
// its width or precision takes an int, its length modifier and conversion
// character say what else it takes; literal text takes nothing.
void pull_format_argument__(const char *part, va_list *args)
{
    for (const char *p = part; *p != '\0'; p++) {
        if (*p != '%')
            continue;
        p++;
        // An argument number ("%1$d") is read past like the flags.
        const char *digits = p;
        while (*digits >= '0' && *digits <= '9')
            digits++;
        if (digits != p && *digits == '$')
            p = digits + 1;
        while (*p != '\0' && std::strchr("-+ #0'I", *p) != nullptr)
            p++;
        if (*p == '*') {
            (void)va_arg(*args, int);
            p++;
        }
        while (*p >= '0' && *p <= '9')
            p++;
        if (*p == '.') {
            p++;
            if (*p == '*') {
                (void)va_arg(*args, int);
                p++;
            }
            while (*p >= '0' && *p <= '9')
                p++;
        }
        char length = '\0'; // 'H' for hh, 'Q' for ll
        if (*p == 'h') {
            length = p[1] == 'h' ? 'H' : 'h';
            p += p[1] == 'h' ? 2 : 1;
        } else if (*p == 'l') {
            length = p[1] == 'l' ? 'Q' : 'l';
            p += p[1] == 'l' ? 2 : 1;
        } else if (*p == 'q') {
            length = 'Q';
            p++;
        } else if (*p != '\0' && std::strchr("Ljzt", *p) != nullptr) {
            length = *p++;
        } else if (*p == 'Z') {
            length = 'z';
            p++;
        }
        switch (*p) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
            if (length == 'Q')
                (void)va_arg(*args, long long);
            else if (length == 'l')
                (void)va_arg(*args, long);
            else if (length == 'j')
                (void)va_arg(*args, intmax_t);
            else if (length == 'z')
                (void)va_arg(*args, size_t);
            else if (length == 't')
                (void)va_arg(*args, ptrdiff_t);
            else
                (void)va_arg(*args, int);
            break;
        case 'C': // a wide character, promoted
            (void)va_arg(*args, int);
            break;
        case 'a':
        case 'A':
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
            if (length == 'L')
                (void)va_arg(*args, long double);
            else
                (void)va_arg(*args, double);
            break;
        case 's':
        case 'S':
        case 'p':
        case 'n':
            (void)va_arg(*args, void *);
            break;
        case '\0':
            return;
        default: // '%', 'm' and characters the formatter does not know
            break;
        }
    }
}

// Working state of one print call.
struct engine__ {
    hux_pvs *pvs;
    va_list args;
    char *pending; // as long as the format plus one byte
    size_t length;
    int total;

    void clear()
    {
        length = 0;
        pending[0] = '\0';
    }
    void terminate() { pending[length] = '\0'; }
    // The pending text ends in "%s": print it with text in place of the value.
    void print_with(const char *text)
    {
        terminate();
        total += hux_pvs_printf(pvs, pending, text);
    }
};

// Handles a typed conversion starting at the "{" after a percent sign (the
// pending text already ends in "%s"). Returns the position after the closing
// brace, or null when the print must end.
const char *typed_conversion__(engine__ &e, const char *open)
{
    const char *name_start = open + 1;
    const char *close = std::strchr(name_start, '}');
    if (close == nullptr) {
        e.print_with("%BADFORMAT");
        return nullptr;
    }
    size_t name_length = static_cast<size_t>(close - name_start);
    if (name_length > type_name_max__) {
        // The name fits no datatype; its arguments are unknown, so stop.
        e.print_with("{error:type name too long}");
        return nullptr;
    }
    if (name_length == 0) {
        e.print_with("{error:empty type name}");
        return nullptr;
    }
    char name[type_name_max__ + 1];
    std::memcpy(name, name_start, name_length);
    name[name_length] = '\0';

    hux_datatype *dt = hux_datatype_find(0, name);
    if (dt == nullptr) {
        e.total += hux_pvs_printf(e.pvs, "{error:unknown type %s}", name);
        return nullptr;
    }
    if (dt->to_string == nullptr) {
        // A parse-only datatype: how many arguments it would take is unknown.
        char text[sizeof("{error:no formatter for type }") + type_name_max__];
        std::snprintf(text, sizeof(text), "{error:no formatter for type %s}", name);
        e.print_with(text);
        return nullptr;
    }

    hux_datatype_context ctx = {dt, e.pvs};
    char *slot = nullptr;
    (void)dt->to_string(&ctx, &e.args, &slot);
    if (slot == nullptr) {
        char text[sizeof("{error:no text from type }") + type_name_max__];
        std::snprintf(text, sizeof(text), "{error:no text from type %s}", name);
        e.print_with(text);
    } else {
        e.print_with(slot);
        hux_free(slot);
    }
    e.clear();
    return close + 1;
}

} // namespace

extern "C" {

HUX_API int hux_vprintf(hux_pvs *pvs, const char *format, va_list args)
{
    if (format == nullptr)
        return 0;
    engine__ e;
    e.pvs = pvs;
    va_copy(e.args, args);
    e.pending = static_cast<char *>(hux_zmalloc(std::strlen(format) + 1));
    e.length = 0;
    e.total = 0;

    const char *p = format;
    bool ended = false;
    while (!ended && *p != '\0') {
        if (*p != '%') {
            e.pending[e.length++] = *p++;
            continue;
        }
        e.pending[e.length++] = *p++;
        if (*p == '{') {
            e.pending[e.length++] = 's';
            p = typed_conversion__(e, p);
            ended = p == nullptr;
            continue;
        }
        if (*p != '%') {
            // Flags, width, precision, length modifiers and unrecognised
            // characters run on to the next conversion character.
            while (*p != '\0' && !is_conversion__(*p))
                e.pending[e.length++] = *p++;
            if (*p == '\0') {
                // The format ends inside a conversion: pass it on as it is.
                e.terminate();
                va_list copy;
                va_copy(copy, e.args);
                e.total += hux_pvs_vprintf(pvs, e.pending, copy);
                va_end(copy);
                e.clear();
                break;
            }
        }
        e.pending[e.length++] = *p++;
        e.terminate();
        va_list copy;
        va_copy(copy, e.args);
        e.total += hux_pvs_vprintf(pvs, e.pending, copy);
        va_end(copy);
        pull_format_argument__(e.pending, &e.args);
        e.clear();
    }
    if (!ended && e.length > 0) {
        e.terminate();
        e.total += hux_pvs_vprintf(pvs, e.pending, e.args);
    }
    hux_free(e.pending);
    va_end(e.args);
    return e.total;
}

HUX_API int hux_printf(hux_pvs *pvs, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int count = hux_vprintf(pvs, format, args);
    va_end(args);
    return count;
}

HUX_API int hux_vsnprintf(char *buf, size_t size, const char *format, va_list args)
{
    return std::vsnprintf(buf, size, format, args);
}

HUX_API int hux_snprintf(char *buf, size_t size, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int count = std::vsnprintf(buf, size, format, args);
    va_end(args);
    return count;
}

HUX_API char *hux_vfstrdup(const char *format, va_list args)
{
    // A 128-byte scratch area written with a limit of 127: at most 126
    // characters survive.
    char scratch[128] = {};
    std::vsnprintf(scratch, sizeof(scratch) - 1, format, args);
    return hux_strdup(scratch);
}

HUX_API char *hux_fstrdup(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = hux_vfstrdup(format, args);
    va_end(args);
    return text;
}

HUX_API char *hux_vdfstrdup(const char *format, va_list args)
{
    hux_pvs *buffer = hux_pvs_buffer_create();
    hux_vprintf(buffer, format, args);
    char *text = hux_pvs_buffer_get(buffer);
    hux_pvs_destroy(buffer);
    return text;
}

HUX_API char *hux_dfstrdup(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *text = hux_vdfstrdup(format, args);
    va_end(args);
    return text;
}

} // extern "C"
