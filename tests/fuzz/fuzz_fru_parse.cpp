// Arbitrary bytes as the 256-byte FRU EEPROM of a fan tray or power supply
// (fixed layout or TlvInfo, vendor extensions scanned for their numbers),
// parsed into a model's records and shown: model A's, or the model whose
// FRU header FRU_MODEL_HEADER names (model B's records keep 10 characters
// of a part number). The image buffer is exactly 256 bytes, so that the
// address sanitizer sees any read past it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "hux/builtin_datatypes.h"
#include "hux/log.h"
#include "hux/pvs.h"
#include "vexa/fru.h"
#include "vexa/vexalib.h"
#ifndef FRU_MODEL_HEADER
#define FRU_MODEL_HEADER "x86_64_tarn_m71_q5/fru.h"
#endif
#include FRU_MODEL_HEADER

namespace
{

// Messages are formatted as usual but go nowhere.
void discard(void *, int, const char *) {}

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
    std::vector<uint8_t> image(FRU_EEPROM_SIZE, 0);
    std::memcpy(image.data(), data, size < image.size() ? size : image.size());

    fru_fan_info fan;
    if (fru_fan_parse(image.data(), &fan) == 0)
        fru_fan_show(hux_pvs_none, &fan, "> ");
    fru_psu_info psu;
    if (fru_psu_parse(image.data(), &psu) == 0)
        fru_psu_show(hux_pvs_none, &psu, nullptr);
    return 0;
}
