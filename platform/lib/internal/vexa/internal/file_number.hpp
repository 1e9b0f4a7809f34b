// Integers read from files as vexa_file_read_int reads them, telling as well
// whether the file held a number at all: vexa_file_read_int gives 0 for a
// text without digits ("abc", "NaN", an empty line), which a reader of a
// temperature must not take for a reading.
#pragma once

namespace vexa::internal
{

// Reads the file at the path (taken literally, a '%' is a character of the
// name) as vexa_file_read_int does: its status (ST_OK, ST_MISSING,
// ST_INTERNAL) and, with ST_OK, the value; `has_number` is false when the
// text has no digits after its white space and sign (the value is then 0).
int file_read_number(const char *path, int *value, bool *has_number);

// The largest value of the files, at least 0, as vexa_file_read_int_max
// reads them (the first failure returned at once, the value left at 0);
// `all_numbers` is false when a file held no number.
int file_read_number_max(const char *const *paths, int *value, bool *all_numbers);

} // namespace vexa::internal
