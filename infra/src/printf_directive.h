// Conversion directives of the standard printf grammar, read as the C
// library's formatter reads them, and the formatting of the simple ones
// (integers, characters and strings with flags, width and precision), which
// the print engine does itself on the runtime's buffer streams.
#ifndef HUX_SRC_PRINTF_DIRECTIVE_H
#define HUX_SRC_PRINTF_DIRECTIVE_H

#include <cstdarg>
#include <cstddef>

namespace hux::detail
{

// hh and h take an int (promoted); ll, q and L are long long for integers
// and long double for floating conversions; j, z (Z) and t are intmax_t,
// size_t and ptrdiff_t.
enum class length_modifier { none, hh, h, l, ll, j, z, t };

struct directive {
    bool argument_number; // "%N$...": arguments taken by position
    bool left;            // -
    bool plus;            // +
    bool space;           // blank
    bool alternate;       // #
    bool zero;            // 0
    bool other_flag;      // ' or I: grouping or locale digits
    bool width_star;
    bool precision_star;
    bool has_precision;
    long width; // when not a star; saturates at 1e9
    long precision;
    length_modifier length;
    const char *conversion; // the conversion character, or the end of the text
};

// Reads the directive after its percent sign (p): argument number,
// flags, width, precision, one length modifier. Nothing is taken from any
// argument list.
directive read_directive(const char *p);

// Formats one conversion (conv read from the text after a percent sign)
// exactly as the C library does, when it is one of d i o u x X (any length
// modifier), c or s (a non-null string) with at most the flags - + blank # 0,
// a width and a precision (stars included), or a bare %%; takes its arguments
// from args, points text at the result (written at out, not terminated, or
// for a string without padding the argument itself) and returns its length.
// Returns -1 and takes nothing for any other conversion, or when the text
// would not fit capacity bytes.
int format_simple(const directive &conv, va_list *args, char *out, size_t capacity,
                  const char **text);

} // namespace hux::detail

#endif
