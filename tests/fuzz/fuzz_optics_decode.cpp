// Arbitrary bytes as an optical module's memories, decoded and shown as
// text, JSON and metrics. The first byte says which pages follow the 256
// bytes of device 0x50 (bit 0 the A2h page, 256 bytes; bit 1 a threshold
// page, 128; bit 2 CMIS page 01h, 128) and, with bit 3, has the check codes
// of the memories made right first so that the input reaches the decoding
// behind them. A memory cut short by the input's end is passed as it is.
// Each memory is a buffer of exactly its size, so that the address
// sanitizer sees any read past it.
//
// Checked beside the sanitizers: the JSON is JSON (a NaN or infinity would
// not parse), and whatever is not a decoded module has no readings, no
// thresholds and no metrics.
#include "optics/module.hpp"
#include "optics/render.hpp"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{

void seal(std::vector<uint8_t> &m, size_t first, size_t last, size_t at)
{
    if (at >= m.size())
        return;
    unsigned sum = 0;
    for (size_t i = first; i <= last; ++i)
        sum += m[i];
    m[at] = static_cast<uint8_t>(sum);
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t pages = data[0];
    size_t at = 1;
    auto take = [&](size_t n) {
        const size_t k = size - at < n ? size - at : n;
        std::vector<uint8_t> part(data + at, data + at + k);
        at += k;
        return part;
    };
    std::vector<uint8_t> lower = take(256);
    std::vector<uint8_t> a2, threshold, page01;
    if (pages & 0x01)
        a2 = take(256);
    if (pages & 0x02)
        threshold = take(128);
    if (pages & 0x04)
        page01 = take(128);
    if ((pages & 0x08) && lower.size() == 256) {
        seal(lower, 0, 62, 63);     // SFF-8472 CC_BASE
        seal(lower, 64, 94, 95);    // SFF-8472 CC_EXT
        seal(lower, 128, 190, 191); // SFF-8636 CC_BASE
        seal(lower, 192, 222, 223); // SFF-8636 CC_EXT
        if (lower[0] >= 0x18)
            seal(lower, 128, 221, 222); // CMIS page 00h
        if (a2.size() == 256)
            seal(a2, 0, 94, 95);
        if (threshold.size() == 128)
            seal(threshold, 0, 126, 127);
        if (page01.size() == 128)
            seal(page01, 2, 126, 127);
    }

    vexa::optics::Memory memory;
    memory.lower = lower;
    if (pages & 0x01)
        memory.diagnostics = std::span<const uint8_t>(a2);
    if (pages & 0x02)
        memory.threshold_page = std::span<const uint8_t>(threshold);
    if (pages & 0x04)
        memory.page01 = std::span<const uint8_t>(page01);
    const vexa::optics::Module m = vexa::optics::decode(memory);
    (void)vexa::optics::pages_to_read(lower);

    const std::string text = vexa::optics::identity_text(m) + vexa::optics::diagnostics_text(m) +
                             vexa::optics::summary_text(m);
    require(!text.empty());
    const std::string json =
        vexa::optics::to_json(m).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    require(!parsed.is_discarded());
    const auto samples = vexa::optics::metrics(m);
    if (m.verdict != vexa::optics::Verdict::decoded) {
        require(!m.diagnostics.available && !m.thresholds.available && samples.empty());
        require(parsed["identity"].is_null());
    }
    for (const auto &s : samples)
        require(!s.text.empty() && s.text != "nan");
    return 0;
}
