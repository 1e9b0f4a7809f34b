// The print engine: standard printf grammar plus typed %{name} conversions,
// and formatting into new strings.
//
// The format is cut into parts of literal text with at most one conversion.
// Each part goes to the stream on its own, with a copy of the engine's
// argument list, and the engine then steps its list past the arguments that
// part took, so that mixed standard and typed conversions take their
// arguments in order. On the runtime's buffer streams the engine formats
// literal text, typed values and the simple conversions itself and hands
// the stream each part's text; every other conversion, and every part on
// other streams, goes through the stream's own output function.

#include "hux/printf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "hux/datatype_registry.h"
#include "hux/memory.h"
#include "hux/pvs.h"
#include "printf_directive.h"
#include "pvs_internal.h"

namespace
{

using hux::detail::directive;
using hux::detail::length_modifier;
using hux::detail::read_directive;

// Characters that end a standard conversion when the format is cut into
// parts. Other conversions (%m, %S, %b, ...) run on to the next of these.
constexpr char conversion_set[] = "diuoxXfFeEgGaAcspn";
// Longest name of a typed conversion.
constexpr size_t type_name_max = 31;
// Formats up to this long are cut into parts on the stack.
constexpr size_t pending_on_stack = 256;

struct conversion_table {
    bool member[256] = {};
    constexpr conversion_table()
    {
        for (const char *c = conversion_set; *c != '\0'; c++)
            member[static_cast<unsigned char>(*c)] = true;
    }
};
constexpr conversion_table conversion_ends;

bool is_conversion(char c)
{
    return conversion_ends.member[static_cast<unsigned char>(c)];
}

void pull_integer(length_modifier length, va_list *args)
{
    switch (length) {
    case length_modifier::none:
    case length_modifier::hh:
    case length_modifier::h:
        (void)va_arg(*args, int);
        break;
    case length_modifier::l:
        (void)va_arg(*args, long);
        break;
    case length_modifier::ll:
        (void)va_arg(*args, long long);
        break;
    case length_modifier::j:
        (void)va_arg(*args, intmax_t);
        break;
    case length_modifier::z:
        (void)va_arg(*args, size_t);
        break;
    case length_modifier::t:
        (void)va_arg(*args, ptrdiff_t);
        break;
    }
}

// Steps args past the arguments that the standard formatter took for one
// printed part. A part normally holds one conversion, but a conversion that
// does not end a part (%m, %S, %b, ...) runs on to the next conversion
// character, so a part may hold several conversions and literal text with
// stars or letters of the conversion set in it ("%m (code %d)" is cut after
// its "c"). Each conversion is therefore read as the C library's formatter
// reads it: the stars of its width and precision take an int each, and its
// conversion character with the length modifier says what else it takes
// (ll, q and L make a floating conversion take a long double); literal text
// and characters the formatter does not know take nothing.
void pull_format_argument__(const char *part, va_list *args)
{
    for (const char *p = std::strchr(part, '%'); p != nullptr; p = std::strchr(p + 1, '%')) {
        const directive conv = read_directive(p + 1);
        if (conv.width_star)
            (void)va_arg(*args, int);
        if (conv.precision_star)
            (void)va_arg(*args, int);
        p = conv.conversion;
        switch (*p) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'b':
        case 'B':
            pull_integer(conv.length, args);
            break;
        case 'c': // a character, or with l a wide character: promoted to int
        case 'C':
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
            if (conv.length == length_modifier::ll)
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
struct print_engine {
    hux_pvs *pvs;
    va_list args;
    char *pending; // as long as the format plus two bytes
    size_t length;
    size_t conversion_at; // where the pending part's first conversion starts
    int total;

    void clear()
    {
        length = 0;
        pending[0] = '\0';
    }
    // Two NULs: the sanitizers' reading of a format that ends inside a
    // conversion looks at the byte after the end, where an earlier, longer
    // part may have left text.
    void terminate()
    {
        pending[length] = '\0';
        pending[length + 1] = '\0';
    }
    // The pending text is literal text and "%s": prints it with text in
    // place of the value. A buffer stream takes the two texts as they are.
    void print_with(const char *text)
    {
        terminate();
        int count = 0;
        if (hux::detail::buffer_print_text(pvs, pending, length - 2, text, std::strlen(text),
                                           &count))
            total += count;
        else
            total += hux_pvs_printf(pvs, pending, text);
    }
    // Prints the pending text (standard conversions only) with a copy of
    // the engine's list.
    void print_pending()
    {
        terminate();
        va_list copy;
        va_copy(copy, args);
        total += hux_pvs_vprintf(pvs, pending, copy);
        va_end(copy);
    }
    // Prints the pending part and steps the list past its arguments.
    void print_part()
    {
        print_pending();
        pull_format_argument__(pending + conversion_at, &args);
        clear();
    }
    // The same for a part of literal text and one conversion (conv); on a
    // buffer stream, a simple conversion is formatted here.
    void print_part(const directive &conv)
    {
        if (hux::detail::is_buffer_stream(pvs)) {
            char converted[512];
            const char *text = nullptr;
            const int n =
                hux::detail::format_simple(conv, &args, converted, sizeof(converted), &text);
            int count = 0;
            if (n >= 0 && hux::detail::buffer_print_text(pvs, pending, conversion_at, text,
                                                         static_cast<size_t>(n), &count)) {
                total += count;
                clear();
                return;
            }
        }
        print_part();
    }
    // The pending text is literal text without a conversion.
    void print_literal()
    {
        terminate();
        int count = 0;
        if (hux::detail::buffer_print_text(pvs, pending, length, nullptr, 0, &count))
            total += count;
        else
            total += hux_pvs_vprintf(pvs, pending, args);
    }
};

// Handles a typed conversion starting at the "{" after a percent sign (the
// pending text already ends in "%s"). Returns the position after the closing
// brace, or null when the print must end.
const char *typed_conversion(print_engine &e, const char *open)
{
    const char *name_start = open + 1;
    const char *close = std::strchr(name_start, '}');
    if (close == nullptr) {
        e.print_with("%BADFORMAT");
        return nullptr;
    }
    size_t name_length = static_cast<size_t>(close - name_start);
    if (name_length > type_name_max) {
        // The name fits no datatype; its arguments are unknown, so stop.
        e.print_with("{error:type name too long}");
        return nullptr;
    }
    if (name_length == 0) {
        e.print_with("{error:empty type name}");
        return nullptr;
    }
    char name[type_name_max + 1];
    std::memcpy(name, name_start, name_length);
    name[name_length] = '\0';

    hux_datatype *dt = hux_datatype_find(0, name);
    if (dt == nullptr) {
        e.total += hux_pvs_printf(e.pvs, "{error:unknown type %s}", name);
        return nullptr;
    }
    if (dt->to_string == nullptr) {
        // A parse-only datatype: how many arguments it would take is unknown.
        char text[sizeof("{error:no formatter for type }") + type_name_max];
        std::snprintf(text, sizeof(text), "{error:no formatter for type %s}", name);
        e.print_with(text);
        return nullptr;
    }

    hux_datatype_context ctx = {dt, e.pvs};
    char *slot = nullptr;
    (void)dt->to_string(&ctx, &e.args, &slot);
    if (slot == nullptr) {
        char text[sizeof("{error:no text from type }") + type_name_max];
        std::snprintf(text, sizeof(text), "{error:no text from type %s}", name);
        e.print_with(text);
    } else {
        e.print_with(slot);
        hux_free(slot);
    }
    e.clear();
    return close + 1;
}

// The pending text holds the percent sign of a standard conversion, p
// points after it. Copies the conversion up to and including its conversion
// character, prints the part and steps the engine's list past it. A
// conversion whose character is neither in the conversion set nor a percent
// sign (%m, %b, %S, ...) runs on through the literal text after it, which
// may hold further conversions, up to and including the next character of
// the set; a typed conversion ends the run before it and starts the next
// part. Returns the position after the part, or null when the format ended
// inside it (the part is then passed on as it stands).
const char *standard_part(print_engine &e, const char *p)
{
    for (bool first = true;; first = false) {
        const directive conv = read_directive(p);
        while (p < conv.conversion)
            e.pending[e.length++] = *p++;
        if (*p == '\0')
            break;
        const char conversion = *p++;
        e.pending[e.length++] = conversion;
        if (is_conversion(conversion) || conversion == '%') {
            if (first)
                e.print_part(conv);
            else
                e.print_part();
            return p;
        }
        // Literal text up to a conversion character (the part ends after
        // it), a typed conversion (the part ends before it) or the start of
        // the next conversion directive.
        while (*p != '\0' && *p != '%' && !is_conversion(*p))
            e.pending[e.length++] = *p++;
        if (*p == '\0')
            break;
        if (*p == '%' && p[1] == '{') {
            e.print_part();
            return p;
        }
        e.pending[e.length++] = *p++;
        if (p[-1] != '%') {
            e.print_part();
            return p;
        }
    }
    e.print_pending();
    e.clear();
    return nullptr;
}

} // namespace

extern "C" {

HUX_API int hux_vprintf(hux_pvs *pvs, const char *format, va_list args)
{
    if (format == nullptr)
        return 0;
    const size_t format_length = std::strlen(format);
    char on_stack[pending_on_stack];
    print_engine e;
    e.pvs = pvs;
    va_copy(e.args, args);
    e.pending = format_length + 2 <= sizeof(on_stack)
                    ? on_stack
                    : static_cast<char *>(hux_zmalloc(format_length + 2));
    e.length = 0;
    e.conversion_at = 0;
    e.total = 0;

    const char *p = format;
    bool ended = false;
    while (!ended && *p != '\0') {
        if (*p != '%') {
            // Literal text up to the next conversion.
            const char *end = ::strchrnul(p, '%');
            std::memcpy(e.pending + e.length, p, static_cast<size_t>(end - p));
            e.length += static_cast<size_t>(end - p);
            p = end;
            continue;
        }
        e.conversion_at = e.length;
        e.pending[e.length++] = *p++;
        if (*p == '{') {
            e.pending[e.length++] = 's';
            p = typed_conversion(e, p);
            ended = p == nullptr;
            continue;
        }
        p = standard_part(e, p);
        ended = p == nullptr;
    }
    if (!ended && e.length > 0)
        e.print_literal();
    if (e.pending != on_stack)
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
