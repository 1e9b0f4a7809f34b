// The paged memory of a QSFP module (SFF-8636, CMIS) at device 0x50.
#include "sim/device.hpp"

#include <algorithm>

namespace vexa::sim
{

namespace
{

// Adds paging to the register file: register 127 chooses what the upper 128 bytes show. The
// registers hold the lower half and page 00h, and set_page supplies the other pages, kept in a
// map. Writes go byte by byte through the base class, so its masks and hooks still apply. The page
// is looked up anew for each byte, so a page select affects the bytes after it in the same
// message.
constexpr unsigned page_select = 127, upper = 128, memory_size = 256;

} // namespace

ModuleMemory::ModuleMemory(std::span<const uint8_t> memory) : CpldRegisters("module", memory_size)
{
    for (unsigned i = 0; i < memory_size && i < memory.size(); ++i)
        set(static_cast<uint8_t>(i), memory[i]);
}

int ModuleMemory::write(std::span<const uint8_t> bytes, const Access &access)
{
    std::lock_guard lock(sim_lock());
    if (bytes.empty())
        return 0;
    pointer_ = bytes[0];
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        const unsigned at = pointer_;
        // The pointer moves before the page check, so dropped bytes still take up their place.
        pointer_ = (pointer_ + 1) % memory_size;
        // Upper pages other than 00h take no writes.
        if (at >= upper && selected_page() != 0)
            continue;
        const uint8_t before = get(page_select);
        const uint8_t message[] = {static_cast<uint8_t>(at), bytes[i]};
        CpldRegisters::write(message, access);
        const uint8_t page = get(page_select);
        // Selecting a page the module lacks puts the previous selection back. The base write has
        // already happened by then, so change hooks see both steps.
        if (at == page_select && page != 0 && !pages_.contains(page))
            set(page_select, before);
    }
    return 0;
}

int ModuleMemory::read(std::span<uint8_t> out, const Access &)
{
    std::lock_guard lock(sim_lock());
    for (auto &b : out) {
        const uint8_t page = selected_page();
        // Pages are stored from their first upper byte: with page 3 selected, pointer 130 reads
        // index 2 of that page.
        b = pointer_ >= upper && page != 0 ? pages_.at(page)[pointer_ - upper]
                                           : get(static_cast<uint8_t>(pointer_));
        pointer_ = (pointer_ + 1) % memory_size;
    }
    return 0;
}

void ModuleMemory::set_page(uint8_t page, std::span<const uint8_t> bytes)
{
    std::lock_guard lock(sim_lock());
    if (page == 0)
        throw std::invalid_argument("page 00h is registers 128-255 of the module memory");
    std::vector<uint8_t> half(memory_size - upper, 0);
    // Short input leaves the rest of the page zero, and input beyond 128 bytes is cut off.
    std::copy_n(bytes.begin(), std::min(bytes.size(), half.size()), half.begin());
    pages_[page] = std::move(half);
}

std::map<uint8_t, std::vector<uint8_t>> ModuleMemory::pages() const
{
    std::lock_guard lock(sim_lock());
    return pages_;
}

uint8_t ModuleMemory::selected_page() const
{
    std::lock_guard lock(sim_lock());
    const uint8_t page = get(page_select);
    // A page select that the test set directly to a page the module lacks
    // reads as page 00h.
    return page != 0 && pages_.contains(page) ? page : 0;
}

} // namespace vexa::sim
