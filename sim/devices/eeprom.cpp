// 24Cxx serial EEPROM with a 1- or 2-byte word address.
#include "sim/device.hpp"
#include "sim/chassis.hpp"

#include <algorithm>

namespace vexa::sim
{

namespace
{

// Simulates a serial EEPROM whose write messages begin with a word address, followed by data that
// stays inside one page. Reads start at the pointer the last message left and run on through the
// whole memory. The size is checked and a page size chosen at construction. The contents methods
// reach the memory directly, ignoring write protection and leaving the pointer alone.
std::size_t default_page(std::size_t size, int address_bytes)
{
    if (address_bytes == 1)
        return 8;
    return size <= 8192 ? 32 : 128;
}

// Checked before the memory is allocated.
std::size_t checked_size(std::size_t size, int address_bytes)
{
    if (address_bytes != 1 && address_bytes != 2)
        throw SimError("EEPROM word address must be 1 or 2 bytes");
    if (size == 0 || (address_bytes == 1 && size > 256) || size > 65536)
        throw SimError("an EEPROM with a " + std::to_string(address_bytes) +
                       "-byte word address holds 1 to " + (address_bytes == 1 ? "256" : "65536") +
                       " bytes, not " + std::to_string(size));
    return size;
}

} // namespace

Eeprom::Eeprom(std::size_t size, int address_bytes, bool write_protected, std::size_t page_size)
    : size_(checked_size(size, address_bytes)), address_bytes_(address_bytes),
      page_size_(page_size ? page_size : default_page(size, address_bytes)),
      write_protected_(write_protected), memory_(size_, 0xFF)
{
    // The default page is checked as well: a 4-byte EEPROM with a 1-byte address would get an
    // 8-byte page, so it needs an explicit smaller one.
    if (page_size_ > size_)
        throw SimError("an EEPROM page is not larger than the EEPROM");
}

int Eeprom::write(std::span<const uint8_t> bytes, const Access &)
{
    std::lock_guard lock(sim_lock());
    if (bytes.empty())
        return 0; // address-only probe (quick write)
    std::size_t data_start;
    if (address_bytes_ == 1) {
        pointer_ = bytes[0] % size_;
        data_start = 1;
    } else if (bytes.size() == 1) {
        // A lone byte is taken as the high half of the address with a low half of zero: 0x12
        // selects 0x1200 in an 8192-byte part.
        pointer_ = (static_cast<unsigned>(bytes[0]) << 8) % size_;
        return 0;
    } else {
        pointer_ = ((static_cast<unsigned>(bytes[0]) << 8) | bytes[1]) % size_;
        data_start = 2;
    }
    // Page write: the low address bits roll over inside the page.
    unsigned page_base = pointer_ - pointer_ % page_size_;
    // With 32-byte pages, address 62 gives base 32 and in_page 30. Four data bytes land at 62, 63,
    // 32 and 33, and the pointer ends at 34.
    unsigned in_page = pointer_ % page_size_;
    for (std::size_t i = data_start; i < bytes.size(); ++i) {
        // A protected EEPROM still accepts the message and moves the pointer; only the store is
        // skipped.
        if (!write_protected_)
            memory_[(page_base + in_page) % size_] = bytes[i];
        in_page = (in_page + 1) % page_size_;
    }
    if (bytes.size() > data_start)
        pointer_ = (page_base + in_page) % size_;
    return 0;
}

int Eeprom::read(std::span<uint8_t> out, const Access &)
{
    std::lock_guard lock(sim_lock());
    for (auto &b : out) {
        b = memory_[pointer_];
        // Unlike a page write, a read crosses page borders and wraps only at the end of the
        // memory.
        pointer_ = (pointer_ + 1) % size_;
    }
    return 0;
}

bool Eeprom::write_protected() const
{
    std::lock_guard lock(sim_lock());
    return write_protected_;
}

void Eeprom::set_write_protected(bool on)
{
    std::lock_guard lock(sim_lock());
    write_protected_ = on;
}

std::vector<uint8_t> Eeprom::contents() const
{
    std::lock_guard lock(sim_lock());
    return memory_;
}

void Eeprom::set_contents(std::span<const uint8_t> bytes, std::size_t offset)
{
    std::lock_guard lock(sim_lock());
    // Bytes that would fall past the end are dropped without an error.
    for (std::size_t i = 0; i < bytes.size() && offset + i < size_; ++i)
        memory_[offset + i] = bytes[i];
}

void Eeprom::fill(uint8_t value)
{
    std::lock_guard lock(sim_lock());
    std::fill(memory_.begin(), memory_.end(), value);
}

uint8_t Eeprom::at(std::size_t offset) const
{
    std::lock_guard lock(sim_lock());
    // An offset past the end throws std::out_of_range instead of wrapping as bus accesses do.
    return memory_.at(offset);
}

unsigned Eeprom::pointer() const
{
    std::lock_guard lock(sim_lock());
    return pointer_;
}

} // namespace vexa::sim
