// PCA9547 / PCA9548 I2C multiplexers.
#include "sim/device.hpp"
#include "sim/chassis.hpp"

namespace vexa::sim
{

// Routes an address to a device behind the multiplexer, as far as the control register lets it
// through. attach() files devices by channel and address, write() and set_control() change the
// register, and lookup() searches just the channels that enabled_channels() derives from it. The
// register and the channel map are used under sim_lock(), which has to be recursive: lookup()
// calls enabled_channels() and nested multiplexers while it holds the lock.
Mux::Mux(Chip chip) : chip_(chip) {}

std::string Mux::type() const
{
    return std::string(chip_ == Chip::pca9547 ? device_kind::pca9547 : device_kind::pca9548);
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

int Mux::read(std::span<uint8_t> out, const Access &)
{
    std::lock_guard lock(sim_lock());
    for (auto &b : out)
        b = control_;
    return 0;
}

// Attaching to an address that is already taken on the channel replaces the device there. The
// check against this catches a direct self-reference only; longer loops are ended by the depth
// limit in lookup().
void Mux::attach(int channel, uint16_t address, std::shared_ptr<Device> device)
{
    if (channel < 0 || channel > 7)
        throw SimError(type() + " has channels 0 to 7, not " + std::to_string(channel));
    if (address > 0x3FF || !device || device.get() == this)
        throw SimError("bad device for " + type() + " channel " + std::to_string(channel));
    std::lock_guard lock(sim_lock());
    channels_[channel][address] = std::move(device);
}

void Mux::detach(int channel, uint16_t address)
{
    std::lock_guard lock(sim_lock());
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
        // Bit 3 enables the chip's single channel and bits 2 to 0 number it: 0x0A selects channel
        // 2, while 0x02 selects none.
        if (control_ & 0x08)
            on.push_back(control_ & 0x07);
    } else {
        // One bit per channel, so several can be on at once: 0x05 gives channels 0 and 2.
        for (int n = 0; n < 8; ++n)
            if (control_ & (1u << n))
                on.push_back(n);
    }
    return on;
}

std::shared_ptr<Device> Mux::lookup(uint16_t address) const
{
    return lookup(address, 0);
}

std::shared_ptr<Device> Mux::lookup(uint16_t address, int depth) const
{
    // Multiplexers behind multiplexers are looked through this deep at most
    // (a loop of them ends here too).
    constexpr int max_depth = 8;
    if (depth >= max_depth)
        return nullptr;
    std::lock_guard lock(sim_lock());
    // Channels are tried in ascending order, and within one channel a device at the address itself
    // wins over one behind a nested multiplexer. An address present on two enabled channels
    // therefore resolves to the lower one.
    for (int channel : enabled_channels()) {
        auto it = channels_.find(channel);
        if (it == channels_.end())
            continue;
        auto d = it->second.find(address);
        if (d != it->second.end())
            return d->second;
        for (auto &[addr, dev] : it->second) {
            (void)addr;
            if (auto *nested = dynamic_cast<Mux *>(dev.get()))
                if (auto found = nested->lookup(address, depth + 1))
                    return found;
        }
    }
    return nullptr;
}

} // namespace vexa::sim
