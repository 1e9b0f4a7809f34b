// Fields of the interface records as a test compares them: a text field up
// to its terminator, a byte field as bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vexa_test
{

using Bytes = std::vector<uint8_t>;

// The text of a NUL-terminated record field (the whole field without one).
template <std::size_t N> std::string text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace vexa_test
