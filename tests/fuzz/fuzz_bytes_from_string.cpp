// Arbitrary text as hexadecimal bytes: the bytes are the pairs of digits of
// the text, any other character skipped, an odd last digit the high half of
// a last byte; and bytes shown on one line read back as themselves.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hux/memory.h"
#include "hux/strings.h"

namespace
{

int digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::vector<uint8_t> expected_bytes(const std::string &text)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (char c : text) {
        const int d = digit(c);
        if (d < 0)
            continue;
        if (high < 0) {
            high = d;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    if (high >= 0)
        bytes.push_back(static_cast<uint8_t>(high << 4));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data),
                           strnlen(reinterpret_cast<const char *>(data), size));
    int length = -7;
    uint8_t *bytes = hux_bytes_from_string(text.c_str(), &length);
    if (text.empty()) {
        if (bytes != nullptr || length != -7)
            std::abort(); // nothing, length untouched
        return 0;
    }
    if (text == "NULL") {
        if (bytes != nullptr || length != 0)
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> expected = expected_bytes(text);
    if (bytes == nullptr || length != static_cast<int>(expected.size()) ||
        (!expected.empty() && std::memcmp(bytes, expected.data(), expected.size()) != 0))
        std::abort();

    // One line of "%.2x " per byte, no offsets: read back, the same bytes.
    if (length > 0) {
        char *shown = hux_bytes_to_string(bytes, length, length);
        int again = 0;
        uint8_t *back = hux_bytes_from_string(shown, &again);
        if (again != length || std::memcmp(back, bytes, static_cast<size_t>(length)) != 0)
            std::abort();
        hux_free(back);
        hux_free(shown);
        char *wrapped = hux_bytes_to_string(bytes, length, 16);
        char *flat = hux_bytes_to_string(bytes, length, 0);
        if (wrapped == nullptr || flat == nullptr)
            std::abort();
        hux_free(wrapped);
        hux_free(flat);
    }
    hux_free(bytes);
    return 0;
}
