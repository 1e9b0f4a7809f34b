// PCA9547 / PCA9548 I2C multiplexers.
#include "sim/device.hpp"

namespace vexa::sim
{

Mux::Mux(Chip chip) : chip_(chip) {}

std::string Mux::type() const
{
    return chip_ == Chip::pca9547 ? "pca9547" : "pca9548";
}

int Mux::write(std::span<const uint8_t> bytes, const Access &)
{
    std::lock_guard lock(sim_lock());
    // The chip has one control register and no command byte: the last byte
    // of a write is what it keeps.
    if (!bytes.empty())
        control_ = bytes.back();
    return 0;
}

// There is no register pointer to advance, so a read of three bytes gives the control byte three
// times.
int Mux::read(std::span<uint8_t> out, const Access &)
{
    std::lock_guard lock(sim_lock());
    for (auto &b : out)
        b = control_;
    return 0;
}

// A second device at the same channel and address takes the place of the first.
void Mux::attach(int channel, uint16_t address, std::shared_ptr<Device> device)
{
    std::lock_guard lock(sim_lock());
    channels_[channel][address] = std::move(device);
}

void Mux::detach(int channel, uint16_t address)
{
    std::lock_guard lock(sim_lock());
    // Looked up with find, since operator[] would create an entry for a channel that never had a
    // device.
    auto it = channels_.find(channel);
    if (it != channels_.end())
        it->second.erase(address);
}

uint8_t Mux::control() const
{
    std::lock_guard lock(sim_lock());
    return control_;
}

void Mux::set_control(uint8_t value)
{
    std::lock_guard lock(sim_lock());
    control_ = value;
}

std::vector<int> Mux::enabled_channels() const
{
    std::lock_guard lock(sim_lock());
    std::vector<int> on;
    if (chip_ == Chip::pca9547) {
        // Bit 3 enables the output and the low three bits pick one channel: 0x0A gives channel 2,
        // 0x02 gives none.
        if (control_ & 0x08)
            on.push_back(control_ & 0x07);
    } else {
        // One bit per channel, and several may be on: 0x05 gives channels 0 and 2.
        for (int n = 0; n < 8; ++n)
            if (control_ & (1u << n))
                on.push_back(n);
    }
    return on;
}

std::shared_ptr<Device> Mux::lookup(uint16_t address) const
{
    std::lock_guard lock(sim_lock());
    // enabled_channels() takes sim_lock() again on this thread, so the lock has to be re-entrant.
    // Channels are tried in ascending order and the first match ends the search.
    for (int channel : enabled_channels()) {
        auto it = channels_.find(channel);
        if (it == channels_.end())
            continue;
        auto d = it->second.find(address);
        if (d != it->second.end())
            return d->second;
        // A device directly on the channel wins over one behind a nested multiplexer, which is
        // searched through its own enabled channels.
        for (auto &[addr, dev] : it->second) {
            (void)addr;
            if (auto *nested = dynamic_cast<Mux *>(dev.get()))
                if (auto found = nested->lookup(address))
                    return found;
        }
    }
    return nullptr;
}

} // namespace vexa::sim
