// Module memories built field by field from the byte layouts of SFF-8472,
// SFF-8636 and CMIS, with their check codes computed here: the decoder's
// own tables are never consulted.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace optics_test
{

class Image
{
  public:
    explicit Image(size_t size = 256, uint8_t fill = 0) : bytes(size, fill) {}

    Image &set(size_t at, std::initializer_list<uint8_t> values)
    {
        for (uint8_t v : values)
            bytes.at(at++) = v;
        return *this;
    }
    // An ASCII field padded with blanks, as the standards lay them out.
    Image &text(size_t at, size_t width, std::string_view s)
    {
        for (size_t i = 0; i < width; ++i)
            bytes.at(at + i) = i < s.size() ? static_cast<uint8_t>(s[i]) : ' ';
        return *this;
    }
    Image &word(size_t at, unsigned v) { return set(at, {uint8_t(v >> 8), uint8_t(v)}); }
    Image &sword(size_t at, int v)
    {
        return word(at, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    // IEEE 754 single precision, most significant byte first.
    Image &single(size_t at, float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return set(at, {uint8_t(u >> 24), uint8_t(u >> 16), uint8_t(u >> 8), uint8_t(u)});
    }
    // The low eight bits of the sum of bytes first..last, stored at `at`.
    Image &check(size_t first, size_t last, size_t at)
    {
        unsigned sum = 0;
        for (size_t i = first; i <= last; ++i)
            sum += bytes.at(i);
        bytes.at(at) = static_cast<uint8_t>(sum);
        return *this;
    }
    Image &flip(size_t at)
    {
        bytes.at(at) ^= 0x01;
        return *this;
    }

    std::vector<uint8_t> bytes;
};

// Raw monitor counts for a wanted value, from the units of SFF-8472 section
// 9 (the same in SFF-8636 and CMIS): 1/256 °C, 100 µV, 2 µA, 0.1 µW.
constexpr int temperature_count(double celsius)
{
    return static_cast<int>(celsius * 256);
}
constexpr unsigned vcc_count(double volts)
{
    return static_cast<unsigned>(volts * 10000 + 0.5);
}
constexpr unsigned bias_count(double ma)
{
    return static_cast<unsigned>(ma * 500 + 0.5);
}
constexpr unsigned power_count(double mw)
{
    return static_cast<unsigned>(mw * 10000 + 0.5);
}

} // namespace optics_test
