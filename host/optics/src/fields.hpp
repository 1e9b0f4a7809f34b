// Reading a module's memory: big-endian words, text fields, check codes,
// and the conversion of raw monitor words into readings.
#pragma once

#include "optics/module.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vexa::optics::detail
{

using Bytes = std::span<const uint8_t>;

inline unsigned be16(Bytes m, size_t at)
{
    return (unsigned{m[at]} << 8) | m[at + 1];
}
inline int sbe16(Bytes m, size_t at)
{
    return static_cast<int16_t>(be16(m, at));
}
inline bool bit(Bytes m, size_t at, int n)
{
    return (m[at] >> n) & 1u;
}

// An ASCII field with its trailing blanks and NUL padding removed; other
// bytes kept.
std::string text_field(Bytes m, size_t at, size_t size);
// "0x4f".
std::string hex8(uint8_t value);
// "00:90:65".
std::string oui_text(const std::array<uint8_t, 3> &oui);

// The check code at `at`: the low eight bits of the sum of bytes `first` to
// `last`, all addresses in `m`.
CheckCode check_code(const char *name, const char *range, Bytes m, size_t first, size_t last,
                     size_t at);
CheckCode not_covered(const char *what, const char *range);
CheckCode not_read(const char *name, const char *range);

// The value `units` (in units of 10^-places) rounded half away from zero;
// none when it is no finite number of sensible size.
std::optional<Decimal> decimal(double units, int places);

// A monitor reading from its count in the standard's units: temperature
// 1/256 °C (signed), Vcc 100 µV, bias 2 µA, optical power 0.1 µW. The count
// may have a fraction (external calibration); a negative count of an
// unsigned quantity is zero, what its 16-bit result would hold. None for a
// count that is no finite number.
std::optional<Reading> reading(Quantity quantity, double count);

// Limits from four consecutive threshold words (high alarm, low alarm, high
// warning, low warning) at `at`, each converted by `convert` (count in the
// standard's units, from the raw word).
template <class Convert>
std::optional<Limits> limits(Quantity quantity, Bytes m, size_t at, Convert convert)
{
    const bool is_signed = quantity == Quantity::temperature;
    std::optional<Reading> r[4];
    for (int i = 0; i < 4; ++i) {
        const double raw = is_signed ? static_cast<double>(sbe16(m, at + 2 * i))
                                     : static_cast<double>(be16(m, at + 2 * i));
        r[i] = convert(raw);
        if (!r[i])
            return std::nullopt;
    }
    return Limits{quantity, *r[0], *r[1], *r[2], *r[3]};
}

// What is out of range: from the module's flags where it has them, else
// from its readings against its thresholds.
void find_out_of_range(Module &module);

// The flags of one quantity on one lane from four bits of a byte.
FlagSet flag_set(Quantity quantity, int lane, bool high_alarm, bool low_alarm, bool high_warning,
                 bool low_warning);

} // namespace vexa::optics::detail
