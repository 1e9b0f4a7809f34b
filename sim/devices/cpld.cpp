// Register files: CPLDs, the board temperature chip of model B, module memories.
#include "sim/device.hpp"

namespace vexa::sim
{

// Models a register file reached through a pointer: the first byte of a bus write sets it, further
// bytes store and advance it, and reads carry on from there, wrapping at the end. Bus writes obey
// the read-only and write-one-to-clear masks, while set and set_bits bypass them. Both report
// changed values to the change hooks, but only bus writes are counted and reach the write hook.
// Hooks run with the simulator lock held. A count of zero gives one register, which keeps the
// modulo valid.
CpldRegisters::CpldRegisters(std::string name, std::size_t count, uint8_t fill)
    : name_(std::move(name)), regs_(count ? count : 1, fill), read_only_(regs_.size(), 0),
      w1c_(regs_.size(), 0), writes_(regs_.size(), 0)
{
}

int CpldRegisters::write(std::span<const uint8_t> bytes, const Access &)
{
    std::lock_guard lock(sim_lock());
    if (bytes.empty())
        return 0;
    pointer_ = bytes[0] % regs_.size();
    for (std::size_t i = 1; i < bytes.size(); ++i) {
        uint8_t old = regs_[pointer_];
        uint8_t ro = read_only_[pointer_];
        uint8_t w1c = w1c_[pointer_];
        uint8_t v = bytes[i];
        // Read-only bits keep their old value, write-one-to-clear bits drop where a 1 is written,
        // and the rest take the new value. With old 0xA3, ro 0xF0, w1c 0x03 and v 0x0D the parts
        // are 0xA0, 0x0C and 0x02, giving 0xAE.
        uint8_t next = static_cast<uint8_t>((old & ro) | (v & ~ro & ~w1c) | (old & w1c & ~v));
        regs_[pointer_] = next;
        ++writes_[pointer_];
        // The write hook runs for each stored byte, even if the value stays the same; changed
        // filters those out.
        if (hook_)
            hook_(static_cast<uint8_t>(pointer_), old, next);
        changed(pointer_, old);
        pointer_ = (pointer_ + 1) % regs_.size();
    }
    return 0;
}

int CpldRegisters::read(std::span<uint8_t> out, const Access &)
{
    std::lock_guard lock(sim_lock());
    for (auto &b : out) {
        b = regs_[pointer_];
        pointer_ = (pointer_ + 1) % regs_.size();
    }
    return 0;
}

uint8_t CpldRegisters::get(uint8_t reg) const
{
    std::lock_guard lock(sim_lock());
    return regs_[reg % regs_.size()];
}

void CpldRegisters::set(uint8_t reg, uint8_t value)
{
    set_bits(reg, 0xFF, value);
}

void CpldRegisters::set_bits(uint8_t reg, uint8_t mask, uint8_t value)
{
    std::lock_guard lock(sim_lock());
    std::size_t at = reg % regs_.size();
    uint8_t old = regs_[at];
    regs_[at] = static_cast<uint8_t>((old & ~mask) | (value & mask));
    changed(at, old);
}

void CpldRegisters::changed(std::size_t reg, uint8_t old_value)
{
    if (regs_[reg] == old_value)
        return;
    // A hook may add another: walk by index, call a copy.
    for (std::size_t i = 0; i < change_hooks_.size(); ++i) {
        WriteHook hook = change_hooks_[i];
        // The register is read again for each hook, so a later hook sees what an earlier one
        // stored.
        hook(static_cast<uint8_t>(reg), old_value, regs_[reg]);
    }
}

void CpldRegisters::add_change_hook(WriteHook hook)
{
    std::lock_guard lock(sim_lock());
    change_hooks_.push_back(std::move(hook));
}

void CpldRegisters::set_read_only(uint8_t reg, uint8_t mask)
{
    std::lock_guard lock(sim_lock());
    read_only_[reg % regs_.size()] = mask;
}

void CpldRegisters::set_write_one_to_clear(uint8_t reg, uint8_t mask)
{
    std::lock_guard lock(sim_lock());
    w1c_[reg % regs_.size()] = mask;
}

void CpldRegisters::set_write_hook(WriteHook hook)
{
    std::lock_guard lock(sim_lock());
    hook_ = std::move(hook);
}

unsigned CpldRegisters::writes(uint8_t reg) const
{
    std::lock_guard lock(sim_lock());
    return writes_[reg % regs_.size()];
}

bool CpldRegisters::implements_pec() const
{
    std::lock_guard lock(sim_lock());
    return pec_;
}

void CpldRegisters::set_pec(bool on)
{
    std::lock_guard lock(sim_lock());
    pec_ = on;
}

MultiTempSensor::MultiTempSensor() : CpldRegisters(std::string(device_kind::sensor_chip), 256, 0)
{
    // With this set, transact neither adds nor checks a PEC byte itself.
    set_pec(true);
}

} // namespace vexa::sim
