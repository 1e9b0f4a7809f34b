// Fan-speed arithmetic: percentages of a maximum speed, the PMBus LINEAR11
// form of the power supplies' fan speed, and the duty chosen for a
// requested speed. Computed in 64 bits: no input overflows or shifts out of
// range.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

#include "tarn/board_types.hpp"

namespace platform
{

// rpm x 100 / max, rounded toward zero.
inline int percentage(int rpm, int max_rpm)
{
    return static_cast<int>(static_cast<int64_t>(rpm) * 100 / max_rpm);
}

// Mantissa: bits 0-10 unsigned; exponent: the word shifted right by 11 bits
// arithmetically (0..31 for a 16-bit word). Nothing when the value does not
// fit an int.
inline std::optional<int> linear11(int word)
{
    const int64_t mantissa = word & 0x7FF;
    const int exponent = word >> 11;
    if (exponent < 0)
        return static_cast<int>(exponent <= -11 ? 0 : mantissa >> -exponent);
    // Past an exponent of 31 only a zero mantissa fits (and the shift would
    // run out of 64 bits).
    if (exponent > 31)
        return mantissa == 0 ? std::optional<int>(0) : std::nullopt;
    const int64_t value = mantissa << exponent;
    if (value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// The duty of the first row whose threshold the request reaches; nothing for
// a request below every threshold (negative requests).
inline std::optional<int> duty_for(std::span<const board_types::duty_row> table, int rpm)
{
    for (const board_types::duty_row &row : table)
        if (rpm >= row.threshold_rpm)
            return row.duty_percent;
    return std::nullopt;
}

} // namespace platform
