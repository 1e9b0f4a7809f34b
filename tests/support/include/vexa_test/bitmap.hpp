// A port bitmap (hux_bitmap) owned by a test, laid out as the runtime lays
// one out for `bits` bits: bit b in bit b%32 of word b/32, one word more for
// a remainder, maxbit bits - 1. Its words live in the test, so that it
// serves a driver library linked into the test as well as one loaded with
// dlopen.
#pragma once

#include "hux/bitmap.h"

#include <cstdint>
#include <set>
#include <vector>

namespace vexa_test
{

class Bitmap
{
  public:
    explicit Bitmap(int bits) : words_(static_cast<std::size_t>((bits + 31) / 32), 0u)
    {
        map_.wordcount = static_cast<int32_t>(words_.size());
        map_.words = words_.data();
        map_.maxbit = bits - 1;
        map_.allocated = 0;
    }
    Bitmap(const Bitmap &) = delete;
    Bitmap &operator=(const Bitmap &) = delete;

    hux_bitmap *get() { return &map_; }
    void fill(uint32_t word) { words_.assign(words_.size(), word); }
    void set(int bit) { words_[static_cast<std::size_t>(bit / 32)] |= 1u << (bit % 32); }
    const std::vector<uint32_t> &words() const { return words_; }
    std::set<int> bits() const
    {
        std::set<int> on;
        for (std::size_t b = 0; b < words_.size() * 32; ++b)
            if ((words_[b / 32] >> (b % 32)) & 1u)
                on.insert(static_cast<int>(b));
        return on;
    }

  private:
    std::vector<uint32_t> words_;
    hux_bitmap map_{};
};

} // namespace vexa_test
