// Range-checked scanning of decimal and hexadecimal numbers in text.

#include "number_scan.h"

namespace hux::detail
{
namespace
{

// Magnitudes beyond this are out of every field's range; digits past it are
// still read, so that the whole number is consumed.
constexpr uint64_t magnitude_cap = uint64_t{1} << 62;

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int digit_value(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

enum class scan_result { none, in_range, out_of_range };

// One %d (base 10) or %x (base 16) conversion at p; p is left after it.
scan_result scan_one(const char *&p, int base, scan_field &field)
{
    const char *s = p;
    while (is_space(*s))
        s++;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    bool digits = false;
    if (base == 16 && *s == '0') {
        // "0x" is a prefix even when no digit follows it: the 0 is the number.
        digits = true;
        s++;
        if (*s == 'x' || *s == 'X')
            s++;
    }
    uint64_t magnitude = 0;
    bool capped = false;
    for (int d; (d = digit_value(*s, base)) >= 0; s++) {
        digits = true;
        const auto b = static_cast<uint64_t>(base);
        const auto digit = static_cast<uint64_t>(d);
        if (capped || magnitude > (magnitude_cap - digit) / b)
            capped = true;
        else
            magnitude = magnitude * b + digit;
    }
    if (!digits)
        return scan_result::none;
    p = s;
    if (capped)
        return scan_result::out_of_range;
    const int64_t value =
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    if (value < field.min || value > field.max)
        return scan_result::out_of_range;
    field.value = value;
    return scan_result::in_range;
}

} // namespace

int scan_numbers(const char *text, const char *pattern, scan_field *fields, int count)
{
    const char *p = text;
    int converted = 0;
    for (const char *f = pattern; *f != '\0'; f++) {
        if (f[0] == '%' && (f[1] == 'd' || f[1] == 'x') && converted < count) {
            switch (scan_one(p, f[1] == 'x' ? 16 : 10, fields[converted])) {
            case scan_result::none:
                return converted;
            case scan_result::out_of_range:
                return scan_out_of_range;
            case scan_result::in_range:
                break;
            }
            converted++;
            f++;
        } else if (*p == *f) {
            p++;
        } else {
            return converted;
        }
    }
    return converted;
}

} // namespace hux::detail
