// Reading conversion directives, and formatting integers, characters and
// strings as the C library's printf does.

#include "printf_directive.h"

#include <cstdint>
#include <cstring>

namespace hux::detail
{
namespace
{

// Widths and precisions beyond this are left to the C library.
constexpr long simple_limit = 4096;
// A number that has reached this takes in no further digits, though they are still consumed. The
// last step may go past it: 9999999999 is kept in full, which needs a long wider than 32 bits.
constexpr long number_saturation = 1000000000;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Past "N$" at p when p starts one, else p itself.
const char *past_argument_number(const char *p, bool *found)
{
    // Digits without a "$" after them must stay unread: in "%05d" the scan passes "05", meets "d"
    // and returns p, so that the 0 can still be read as a flag and the 5 as the width.
    const char *d = p;
    while (is_digit(*d))
        d++;
    if (d != p && *d == '$') {
        *found = true;
        return d + 1;
    }
    return p;
}

// Moves p past the digits. Without a digit the result is 0 and p stays, so "%.d" gets precision 0.
long read_number(const char *&p)
{
    long n = 0;
    for (; is_digit(*p); p++)
        n = n >= number_saturation ? n : n * 10 + (*p - '0');
    return n;
}

// Takes one modifier at most and moves p past it; a further modifier letter is then taken as the
// conversion character.
length_modifier read_length(const char *&p)
{
    switch (*p) {
    case 'h':
        if (p[1] == 'h') {
            p += 2;
            return length_modifier::hh;
        }
        p++;
        return length_modifier::h;
    case 'l':
        if (p[1] == 'l') {
            p += 2;
            return length_modifier::ll;
        }
        p++;
        return length_modifier::l;
    case 'L':
    case 'q':
        p++;
        return length_modifier::ll;
    case 'j':
        p++;
        return length_modifier::j;
    case 'z':
    case 'Z':
        p++;
        return length_modifier::z;
    case 't':
        p++;
        return length_modifier::t;
    default:
        return length_modifier::none;
    }
}

// The value of a signed conversion, converted to the type its length
// modifier names.
long long signed_argument(length_modifier length, va_list *args)
{
    switch (length) {
    // The caller passed a promoted int, so it is narrowed again: 300 printed with %hhd gives 44.
    case length_modifier::hh:
        return static_cast<signed char>(va_arg(*args, int));
    case length_modifier::h:
        return static_cast<short>(va_arg(*args, int));
    case length_modifier::none:
        return va_arg(*args, int);
    case length_modifier::l:
        return va_arg(*args, long);
    case length_modifier::ll:
        return va_arg(*args, long long);
    case length_modifier::j:
        return va_arg(*args, intmax_t);
    case length_modifier::z:
        return static_cast<long long>(va_arg(*args, size_t));
    case length_modifier::t:
        return va_arg(*args, ptrdiff_t);
    }
    return 0;
}

// The unsigned counterpart, for o, u, x and X: an int of -1 printed with %hhu gives 255.
unsigned long long unsigned_argument(length_modifier length, va_list *args)
{
    switch (length) {
    case length_modifier::hh:
        return static_cast<unsigned char>(va_arg(*args, unsigned));
    case length_modifier::h:
        return static_cast<unsigned short>(va_arg(*args, unsigned));
    case length_modifier::none:
        return va_arg(*args, unsigned);
    case length_modifier::l:
        return va_arg(*args, unsigned long);
    case length_modifier::ll:
        return va_arg(*args, unsigned long long);
    case length_modifier::j:
        return va_arg(*args, uintmax_t);
    case length_modifier::z:
        return va_arg(*args, size_t);
    case length_modifier::t:
        return static_cast<unsigned long long>(va_arg(*args, ptrdiff_t));
    }
    return 0;
}

// The digits of v in a base, written backwards ending at end; returns where
// they start (no digit for 0).
template <unsigned base> char *digits_of(unsigned long long v, char *end, const char *alphabet)
{
    while (v != 0) {
        *--end = alphabet[v % base];
        v /= base;
    }
    return end;
}

// Where an integer conversion goes, and how it is laid out.
struct field_layout {
    // Not negative, nor is precision: format_simple resolves negative stars before the layout is
    // used, which the casts to size_t in put_integer rely on.
    long width;
    bool left;
    bool has_precision;
    long precision;
};

// Returns the position after the last character written, so that calls can be chained. There is no
// bounds check here; callers compare the total with the capacity first.
char *fill_chars(char *at, char c, size_t n)
{
    for (size_t i = 0; i < n; i++)
        at[i] = c;
    return at + n;
}

// Sign or prefix, zeros up to the precision and the width, digits, and the
// padding, as the standard lays them out for the integer conversions.
// Returns the length written at out, or -1 when it would not fit.
int put_integer(char *out, size_t capacity, const directive &conv, const field_layout &how,
                char conversion, unsigned long long magnitude, bool negative)
{
    // Room for the longest case, a 64-bit value in octal, which has 22 digits.
    char digits[32];
    char *end = digits + sizeof(digits);
    char *first = end;
    if (conversion == 'o')
        first = digits_of<8>(magnitude, end, "01234567");
    else if (conversion == 'x')
        first = digits_of<16>(magnitude, end, "0123456789abcdef");
    else if (conversion == 'X')
        first = digits_of<16>(magnitude, end, "0123456789ABCDEF");
    else
        first = digits_of<10>(magnitude, end, "0123456789");
    const auto n = static_cast<size_t>(end - first);
    // The default of 1 is what prints a zero value as "0", since digits_of gives no digit for it;
    // an explicit precision of 0 prints no digit at all. With %.5d, 42 has n = 2 and gets three
    // zeros: 00042.
    const long precision = how.has_precision ? how.precision : 1;
    size_t zeros = static_cast<size_t>(precision) > n ? static_cast<size_t>(precision) - n : 0;
    // With %#o, 8 becomes 010, while zeros from the precision already serve as the leading 0. The
    // test of n comes first because without digits, first points past the end of the array.
    if (conversion == 'o' && conv.alternate && zeros == 0 && (n == 0 || *first != '0'))
        zeros = 1; // the first digit of an alternate octal number is 0
    char prefix[2] = {};
    size_t prefix_length = 0;
    if (conversion == 'd' || conversion == 'i') {
        // A minus sign wins over the plus flag, and plus over blank. Unsigned conversions get no
        // sign.
        if (negative)
            prefix[prefix_length++] = '-';
        else if (conv.plus)
            prefix[prefix_length++] = '+';
        else if (conv.space)
            prefix[prefix_length++] = ' ';
    } else if ((conversion == 'x' || conversion == 'X') && conv.alternate && magnitude != 0) {
        prefix[prefix_length++] = '0';
        prefix[prefix_length++] = conversion;
    }
    const size_t body = prefix_length + zeros + n;
    const size_t pad =
        static_cast<size_t>(how.width) > body ? static_cast<size_t>(how.width) - body : 0;
    // Checked before the first write, so a refused conversion leaves out untouched.
    if (body + pad > capacity)
        return -1;
    // Left alignment or a precision cancels the zero flag: %05.3d prints 7 as two blanks and 007.
    const bool zero_pad = conv.zero && !how.left && !how.has_precision;
    char *at = out;
    // The padding goes to one of three places: blanks before the prefix, zeros between prefix and
    // digits, or blanks at the end. With %+06d, 42 has a body of 3 and a pad of 3, giving +00042.
    if (!how.left && !zero_pad)
        at = fill_chars(at, ' ', pad);
    for (size_t i = 0; i < prefix_length; i++)
        *at++ = prefix[i];
    if (zero_pad)
        at = fill_chars(at, '0', pad);
    at = fill_chars(at, '0', zeros);
    for (const char *d = first; d < end; d++)
        *at++ = *d;
    if (how.left)
        at = fill_chars(at, ' ', pad);
    return static_cast<int>(at - out);
}

} // namespace

directive read_directive(const char *p)
{
    // Everything starts as false or 0, so a star width or precision leaves its number at 0 until
    // the argument is read.
    directive conv = {};
    p = past_argument_number(p, &conv.argument_number);
    // Flags may come in any order and repeat. A 0 is taken as a flag here, so a width read
    // afterwards does not start with 0.
    for (;; p++) {
        if (*p == '-')
            conv.left = true;
        else if (*p == '+')
            conv.plus = true;
        else if (*p == ' ')
            conv.space = true;
        else if (*p == '#')
            conv.alternate = true;
        else if (*p == '0')
            conv.zero = true;
        else if (*p == '\'' || *p == 'I')
            conv.other_flag = true;
        else
            break;
    }
    if (*p == '*') {
        conv.width_star = true;
        p = past_argument_number(p + 1, &conv.argument_number);
    } else {
        conv.width = read_number(p);
    }
    if (*p == '.') {
        p++;
        conv.has_precision = true;
        if (*p == '*') {
            conv.precision_star = true;
            p = past_argument_number(p + 1, &conv.argument_number);
        } else {
            conv.precision = read_number(p);
        }
    }
    conv.length = read_length(p);
    // Points into the caller's text, which must outlive the directive, and at the terminating NUL
    // when the format ends early.
    conv.conversion = p;
    return conv;
}

// Reads the arguments through a copy of the list and hands the copy back only on success, so that
// after a refusal print_part can pass the same arguments to the stream.
int format_simple(const directive &conv, va_list *args, char *out, size_t capacity,
                  const char **text)
{
    const char conversion = *conv.conversion;
    *text = out;
    // Only a bare %% is handled; one with flags, width, precision or modifier falls to the default
    // case below and is refused.
    if (conversion == '%' && !conv.argument_number && !conv.left && !conv.plus && !conv.space &&
        !conv.alternate && !conv.zero && !conv.other_flag && !conv.width_star &&
        !conv.has_precision && conv.width == 0 && conv.length == length_modifier::none &&
        capacity > 0) {
        *out = '%';
        return 1;
    }
    switch (conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        break;
    case 'c':
    case 's':
        if (conv.length != length_modifier::none)
            return -1; // wide characters and strings
        break;
    default:
        return -1;
    }
    // Covers numbers written in the format; star values are checked once they have been fetched.
    if (conv.argument_number || conv.other_flag || conv.width > simple_limit ||
        conv.precision > simple_limit)
        return -1;

    va_list copy;
    va_copy(copy, *args);
    field_layout how{conv.width, conv.left, conv.has_precision, conv.precision};
    int length = -1;
    if (conv.width_star) {
        const int w = va_arg(copy, int);
        // The range test comes before the negation. A negative star width means left alignment: -8
        // becomes left with width 8.
        if (w < -simple_limit || w > simple_limit)
            goto refuse;
        how.left = how.left || w < 0;
        how.width = w < 0 ? -static_cast<long>(w) : w;
    }
    if (conv.precision_star) {
        const int p = va_arg(copy, int);
        if (p > simple_limit)
            goto refuse;
        // A negative precision counts as none.
        how.has_precision = p >= 0;
        how.precision = p < 0 ? 0 : p;
    }

    if (conversion == 'd' || conversion == 'i') {
        const long long v = signed_argument(conv.length, &copy);
        // Negated as unsigned because the most negative long long has no positive counterpart:
        // -2^63 gives the magnitude 2^63 without signed overflow.
        const unsigned long long magnitude =
            v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        length = put_integer(out, capacity, conv, how, conversion, magnitude, v < 0);
    } else if (conversion == 'c' || conversion == 's') {
        // Declared outside the branch because s may point at it until the copy below. A NUL
        // character counts as one byte, so the result must be used by its length.
        char c = 0;
        const char *s = &c;
        size_t n = 1;
        if (conversion == 'c') {
            c = static_cast<char>(static_cast<unsigned char>(va_arg(copy, int)));
        } else {
            s = va_arg(copy, const char *);
            if (s == nullptr)
                goto refuse; // the C library's own text for a null string
            // With a precision, no more than that many bytes are read, so the string then needs no
            // terminator.
            n = how.has_precision ? strnlen(s, static_cast<size_t>(how.precision)) : std::strlen(s);
        }
        const size_t pad =
            static_cast<size_t>(how.width) > n ? static_cast<size_t>(how.width) - n : 0;
        // The capacity plays no part here, as nothing is copied; a string longer than out still
        // succeeds. The result stays valid only as long as the argument does.
        if (pad == 0 && conversion == 's' && n < INT32_MAX) {
            *text = s; // the string itself, as it stands
            length = static_cast<int>(n);
        } else if (n + pad <= capacity) {
            // For "ab" with %5s, three blanks are followed by the text; with %-5s they come after
            // it.
            char *at = how.left ? out : fill_chars(out, ' ', pad);
            std::memcpy(at, s, n);
            if (how.left)
                fill_chars(at + n, ' ', pad);
            length = static_cast<int>(n + pad);
        }
    } else {
        length = put_integer(out, capacity, conv, how, conversion,
                             unsigned_argument(conv.length, &copy), false);
    }
    // Still -1 when put_integer refused or the padded text exceeded the capacity.
    if (length < 0)
        goto refuse;
    // Success: the caller's list is replaced by the advanced copy and now stands after the
    // arguments used.
    va_end(*args);
    va_copy(*args, copy);
    va_end(copy);
    return length;

// Only the copy is ended, so the caller's list still stands before this conversion's arguments.
refuse:
    va_end(copy);
    return -1;
}

} // namespace hux::detail
