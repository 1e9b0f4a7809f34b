// Tokeniser, split and join, hexadecimal text and bytes.

#include "hux/strings.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "hux/memory.h"

// Splits text into tokens, joins strings with a separator, and converts between bytes and
// hexadecimal text. Splitting runs the tokeniser twice over one private copy, first to count and
// then to collect, and hands out pointers into that copy. Joining and hexadecimal printing work
// out the size of the result first, then fill a single allocation. The functions share no state:
// the tokeniser keeps its place in the caller's cursor.
static_assert(offsetof(hux_tokens, count) == 0);
static_assert(offsetof(hux_tokens, tokens) == 8);
static_assert(offsetof(hux_tokens, buffer) == 16);

namespace
{

// A string under construction with a known upper bound on its length.
struct text_builder {
    char *text;
    size_t capacity; // bytes, the terminator included
    // Characters written so far, without the terminator; it stays below capacity.
    size_t used;

    void append(const char *format, unsigned value)
    {
        // The return value is the length the full text would have, even when it was cut short. The
        // addition below is therefore limited to capacity - 1, the place of the terminator.
        int n = std::snprintf(text + used, capacity - used, format, value);
        if (n > 0)
            used += static_cast<size_t>(n) < capacity - used ? static_cast<size_t>(n)
                                                             : capacity - used - 1;
    }
    // Writes no terminator and drops the character when only the last byte is left, so the buffer
    // has to start out zeroed for the text to be terminated.
    void append_char(char c)
    {
        if (used + 1 < capacity)
            text[used++] = c;
    }
    // Two lower-case hexadecimal digits, as "%.2x" prints them.
    void append_hex(uint8_t byte)
    {
        static constexpr char digits[] = "0123456789abcdef";
        append_char(digits[byte >> 4]);
        append_char(digits[byte & 0xf]);
    }
};

int decimal_digits(int value)
{
    char scratch[16];
    // The return value is the number of characters, sign included; 16 bytes hold any 32-bit int.
    return std::snprintf(scratch, sizeof(scratch), "%d", value);
}

} // namespace

extern "C" {

// The -1 for any other character is what lets hux_bytes_from_string skip separators.
HUX_API int hex_val__(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    return -1;
}

// Cuts tokens out of the text in place. Pass the text on the first call and null afterwards. Runs
// of delimiters count as one, so no token is empty: "a,,b" split at "," gives "a" and leaves the
// cursor at ",b", the next call gives "b", and the one after that gives null.
HUX_API char *hux_strtok_r(char *text, const char *delimiters, char **cursor)
{
    char *start = text != nullptr ? text : (cursor != nullptr ? *cursor : nullptr);
    if (start == nullptr || delimiters == nullptr || cursor == nullptr)
        return nullptr;
    start += std::strspn(start, delimiters);
    if (*start == '\0')
        return nullptr;
    char *end = start + std::strcspn(start, delimiters);
    // When the token ends the text, the cursor stays on the terminator, so that the next call
    // finds an empty rest rather than reading beyond it.
    if (*end != '\0') {
        *end = '\0';
        *cursor = end + 1;
    } else {
        *cursor = end;
    }
    return start;
}

HUX_API hux_tokens *hux_strsplit(const char *text, const char *delimiters)
{
    if (text == nullptr || delimiters == nullptr)
        return nullptr;
    char *copy = hux_strdup(text);
    int count = 0;
    char *cursor = nullptr;
    for (char *token = hux_strtok_r(copy, delimiters, &cursor); token != nullptr;
         token = hux_strtok_r(nullptr, delimiters, &cursor))
        count++;

    // Two entries more than there are tokens, so null pointers follow the last token and the array
    // can be walked without the count.
    auto *tokens =
        static_cast<char **>(hux_zmalloc(sizeof(char *) * (static_cast<size_t>(count) + 2)));
    // The counting pass wrote NULs over delimiters, so the text is restored before the second
    // pass. It fits, as the copy was made from the same text.
    std::strcpy(copy, text);
    int index = 0;
    cursor = nullptr;
    for (char *token = hux_strtok_r(copy, delimiters, &cursor); token != nullptr && index < count;
         token = hux_strtok_r(nullptr, delimiters, &cursor))
        tokens[index++] = token;

    auto *result = static_cast<hux_tokens *>(hux_zmalloc(sizeof(hux_tokens)));
    result->count = count;
    result->tokens = tokens;
    // The tokens point into this copy, so it has to live as long as they do.
    result->buffer = copy;
    return result;
}

// Frees the three allocations of hux_strsplit. The tokens are no allocations of their own and must
// not be freed singly.
HUX_API void hux_tokens_free(hux_tokens *tokens)
{
    if (tokens == nullptr)
        return;
    hux_free(tokens->buffer);
    hux_free(tokens->tokens);
    hux_free(tokens);
}

HUX_API char *hux_strjoin(const char *separator, const char *const *strings, int count)
{
    if (count <= 0 || strings == nullptr)
        return nullptr;
    if (separator == nullptr)
        separator = "";
    size_t separator_length = std::strlen(separator);
    // One separator between neighbours and one byte for the terminator. A null entry adds no text
    // but keeps its separators: "a", null and "b" joined with ", " need 2 * 2 + 1 + 2 = 7 bytes
    // for "a, , b".
    size_t total = separator_length * static_cast<size_t>(count - 1) + 1;
    for (int i = 0; i < count; i++)
        total += strings[i] != nullptr ? std::strlen(strings[i]) : 0;
    auto *joined = static_cast<char *>(hux_zmalloc(total));
    char *end = joined;
    for (int i = 0; i < count; i++) {
        if (i > 0) {
            std::memcpy(end, separator, separator_length);
            end += separator_length;
        }
        if (strings[i] != nullptr) {
            size_t length = std::strlen(strings[i]);
            std::memcpy(end, strings[i], length);
            end += length;
        }
    }
    return joined;
}

// Takes hexadecimal digits in pairs and ignores all other characters, even between the two digits
// of a pair: "1 2:3" gives the bytes 0x12 and 0x30. Null or empty text returns null and leaves
// *length untouched, while the word "NULL" returns null with a length of 0.
HUX_API uint8_t *hux_bytes_from_string(const char *text, int *length)
{
    if (text == nullptr || length == nullptr || text[0] == '\0')
        return nullptr;
    if (std::strcmp(text, "NULL") == 0) {
        *length = 0;
        return nullptr;
    }
    size_t text_length = std::strlen(text);
    // Enough for text made of digits alone, with an odd last digit rounded up to a byte.
    auto *bytes = static_cast<uint8_t *>(hux_zmalloc((text_length + 1) / 2));
    int count = 0;
    // The first digit of an unfinished pair, or -1 when none is waiting; 0 cannot mark that, as it
    // is a digit value.
    int high = -1;
    for (const char *c = text; *c != '\0'; c++) {
        int digit = hex_val__(*c);
        if (digit < 0)
            continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes[count++] = static_cast<uint8_t>(high << 4 | digit);
            high = -1;
        }
    }
    // An odd last digit becomes the upper half of a final byte whose lower half is 0.
    if (high >= 0)
        bytes[count++] = static_cast<uint8_t>(high << 4);
    *length = count;
    return bytes;
}

// With columns of 0 or less, prints the length in parentheses and then all digits on one line;
// otherwise prints spaced bytes, with offsets once they exceed one line. Null data or a negative
// length counts as no bytes.
HUX_API char *hux_bytes_to_string(const uint8_t *data, int length, int columns)
{
    if (data == nullptr || length < 0)
        length = 0;
    size_t count = static_cast<size_t>(length);
    if (columns <= 0) {
        // "(length):" and two digits per byte.
        size_t capacity = 2 * count + 4 + static_cast<size_t>(decimal_digits(length));
        // The 4 covers both parentheses, the colon and the terminator: 3 bytes need 6 + 4 + 1 =
        // 11, for "(3):" and six digits.
        text_builder out{static_cast<char *>(hux_zmalloc(capacity)), capacity, 0};
        out.append("(%u):", static_cast<unsigned>(length));
        for (size_t i = 0; i < count; i++)
            out.append_hex(data[i]);
        return out.text;
    }
    size_t per_line = static_cast<size_t>(columns);
    bool multi_line = count > per_line;
    // Rounded up, so 17 bytes in 16 columns take 2 lines.
    size_t lines = (count + per_line - 1) / per_line;
    // Three characters per byte; per line an offset ("  %.4x: ", more digits
    // for large offsets) and a newline.
    size_t offset_width = 8;
    // The 8 stands for two spaces, four digits, a colon and a space. Each further digit that the
    // count needs adds one: for 0x12345 bytes a single shift reaches 0x1234, so the width is 9.
    for (size_t top = count; top > 0xffff; top >>= 4)
        offset_width++;
    size_t capacity = 3 * count + (multi_line ? lines * (offset_width + 1) : 0) + 1;
    text_builder out{static_cast<char *>(hux_zmalloc(capacity)), capacity, 0};
    for (size_t i = 0; i < count; i++) {
        if (multi_line && i % per_line == 0) {
            if (i > 0)
                out.append_char('\n');
            out.append("  %.4x: ", static_cast<unsigned>(i));
        }
        out.append_hex(data[i]);
        out.append_char(' ');
    }
    if (multi_line && count % per_line != 0)
        out.append_char('\n');
    return out.text;
}

} // extern "C"
