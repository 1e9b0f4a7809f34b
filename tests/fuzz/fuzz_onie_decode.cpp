// Arbitrary bytes as ONIE TlvInfo images: decoded with their exact length
// (every read must stay inside the given bytes) and, padded to the largest
// image, with the length unknown; what decodes is shown as text and JSON.
#include <cstdint>
#include <cstring>
#include <vector>

#include "hux/builtin_datatypes.h"
#include "hux/log.h"
#include "hux/pvs.h"
#include "vexa/onie.h"
#include "vexa/vexalib.h"

namespace
{

// Messages are formatted as usual but go nowhere.
void discard(void *, int, const char *) {}

void decode_and_show(const uint8_t *data, uint32_t len)
{
    onie_info_record info{};
    if (vexa_onie_decode(&info, data, len) == 0) {
        vexa_onie_show(&info, hux_pvs_none);
        vexa_onie_show_json(&info, hux_pvs_none);
    }
    vexa_onie_info_free(&info);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    hux_datatypes_init();
    __hux_log_vexalib__.logf = discard;
    __hux_log_vexalib__.common_flags = 0x3FFFFu;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    decode_and_show(data, static_cast<uint32_t>(size));

    constexpr size_t largest_image = ONIE_HEADER_SIZE + ONIE_TLV_AREA_MAX;
    if (size <= largest_image) {
        std::vector<uint8_t> padded(largest_image, 0);
        std::memcpy(padded.data(), data, size);
        decode_and_show(padded.data(), 0);
    }
    return 0;
}
