// CRC-32 of ISO-HDLC / IEEE 802.3: reflected polynomial 0xEDB88320, start
// value and result inverted.
#include <array>
#include <cstdint>

#include "vexa/onie.h"

namespace
{

// Folds data into the CRC one byte per lookup, through a 256-entry table computed at compile time,
// so no initialisation call has to come first.
constexpr uint32_t crc32_polynomial = 0xEDB88320u;

constexpr std::array<uint32_t, 256> make_crc32_table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        // Bits leave at the low end, as the reflected polynomial requires.
        for (int bit = 0; bit < 8; bit++)
            c = (c & 1u) ? (crc32_polynomial ^ (c >> 1)) : (c >> 1);
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> crc32_table = make_crc32_table();
static_assert(crc32_table[1] == 0x77073096u && crc32_table[255] == 0x2D02EF8Du);

} // namespace

extern "C" HUX_API uint32_t vexa_crc32(uint32_t start, const void *data, uint32_t count)
{
    const auto *bytes = static_cast<const uint8_t *>(data);
    // Undoes the final inversion of an earlier result, so chained calls continue one CRC; 0 begins
    // a new one, and a zero count returns start unchanged.
    uint32_t crc = ~start;
    for (uint32_t i = 0; i < count; i++)
        crc = crc32_table[(crc ^ bytes[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}
