// Numbers in text, scanned as the standard scanf conversions %d and %x read
// them, but with the range of the field they go to: a number that does not
// fit its field is refused instead of being stored wrapped.
#ifndef HUX_SRC_NUMBER_SCAN_H
#define HUX_SRC_NUMBER_SCAN_H

#include <cstdint>

namespace hux::detail
{

// One number of a pattern: the values it may take and, after a scan, the
// value found.
struct scan_field {
    int64_t min;
    int64_t max;
    int64_t value = 0;
};

// Reads text as sscanf(text, pattern, ...) does for a pattern made of %d,
// %x and literal characters (no white space): each conversion skips white
// space, takes an optional sign and, for %x, an optional 0x prefix, then
// digits; a literal character must match exactly. Returns the number of
// fields converted before the first mismatch, or scan_out_of_range when a
// converted number lies outside its field's range, however many digits it
// has. Characters after the pattern are ignored.
constexpr int scan_out_of_range = -2;
int scan_numbers(const char *text, const char *pattern, scan_field *fields, int count);

} // namespace hux::detail

#endif
