// The wire of a simulated bus: addressing (direct devices, multiplexer
// channels, CPLD-steered routes), faults, the I2C messages of each SMBus
// transaction and the transaction log.
#include "chassis/wire.hpp"

#include "chassis/chassis_impl.hpp"

#include <linux/i2c.h>

#include <algorithm>
#include <cerrno>

namespace vexa::sim
{

namespace
{

// Carries one transfer over a simulated bus. transact chooses the address, advances the fault
// state kept per bus and address, resolves the device through lookup and lets exchange turn the
// transfer into device writes and reads. An injected failure replaces the exchange, so the device
// sees nothing of that transaction, while corruption changes bytes already received. Each
// transaction ends as a log entry, failed ones included. The fault table and the log are shared
// state, which is why the caller holds the simulator lock.
bool pec_applies(Kind k)
{
    // These kinds carry no packet error code, even when the client has PEC switched on.
    switch (k) {
    case Kind::quick:
    case Kind::i2c_block_read:
    case Kind::i2c_block_write:
    case Kind::read:
    case Kind::write:
        return false;
    default:
        return true;
    }
}

std::shared_ptr<Device> lookup(BusState &bus, uint16_t addr)
{
    // A device directly on the bus hides one at the same address behind a multiplexer.
    if (auto it = bus.devices.find(addr); it != bus.devices.end())
        return it->second;
    for (auto &[a, dev] : bus.devices) {
        (void)a;
        if (auto *mux = dynamic_cast<Mux *>(dev.get()))
            if (auto found = mux->lookup(addr))
                return found;
    }
    // The route is asked last, when neither a direct device nor a multiplexer channel has the
    // address.
    if (bus.route)
        return bus.route(addr);
    return nullptr;
}

// SMBus packet error code: CRC-8 with the polynomial x^8 + x^2 + x + 1.
uint8_t crc8(uint8_t crc, std::span<const uint8_t> bytes)
{
    // The caller passes in the CRC so far, so a code can be built up over the address byte, the
    // message and the data in turn. Starting from 0, the byte 0x01 shifts up to 0x80 and then
    // gives 0x07.
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = static_cast<uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

uint8_t crc8(uint8_t crc, uint8_t byte)
{
    return crc8(crc, std::span<const uint8_t>(&byte, 1));
}

// The messages of the transaction, exchanged with an answering device:
// 0 or the device's -errno. With `wire_pec` the device does not implement
// PEC and the bus acts as the wire: it sends the PEC byte of a write as one
// more byte and checks the byte the device sends after a read's data.
int exchange(Device &dev, uint16_t addr, const Transfer &t, bool pec, bool wire_pec,
             int block_count, std::vector<uint8_t> &received)
{
    Access access{pec};
    // The 7-bit address moves up one bit and bit 0 marks a read: 0x50 becomes 0xA0 and 0xA1. The
    // PEC covers these bytes too.
    uint8_t write_address = static_cast<uint8_t>(addr << 1), read_address = write_address | 1;
    std::vector<uint8_t> msg;
    if (t.reg >= 0)
        msg.push_back(static_cast<uint8_t>(t.reg));
    if (t.kind == Kind::block_write)
        msg.push_back(static_cast<uint8_t>(t.out.size()));
    if (is_write(t.kind) || t.kind == Kind::quick) {
        msg.insert(msg.end(), t.out.begin(), t.out.end());
        if (wire_pec)
            msg.push_back(crc8(crc8(0, write_address), msg));
        return dev.write(msg, access);
    }
    int result = 0;
    uint8_t crc = 0;
    // The command byte goes out as a write of its own with no stop before the read, and its CRC
    // carries on into the read.
    if (t.reg >= 0) {
        result = dev.write(msg, access);
        crc = crc8(crc8(0, write_address), msg);
    }
    if (result != 0)
        return result;
    crc = crc8(crc, read_address);
    if (t.kind == Kind::block_read) {
        uint8_t count = 0;
        result = dev.read(std::span<uint8_t>(&count, 1), access);
        // A block count fault overrides the length, but the device's count byte is still read and
        // is the one that enters the CRC. A length outside 1 to 32 ends the transaction before any
        // data is read.
        int n = block_count >= 0 ? block_count : count;
        if (result == 0 && (n < 1 || n > I2C_SMBUS_BLOCK_MAX))
            return -EPROTO;
        if (result != 0)
            return result;
        crc = crc8(crc, count);
        received.resize(static_cast<std::size_t>(n));
    } else if (t.kind == Kind::i2c_block_read && block_count >= 0) {
        // A controller that hands back another length than was asked for;
        // the request's data block holds a count byte and 33 more.
        received.resize(
            std::min<std::size_t>(static_cast<std::size_t>(block_count), I2C_SMBUS_BLOCK_MAX + 1));
    } else {
        received.resize(t.read_len);
    }
    result = dev.read(received, access);
    if (result != 0 || !wire_pec)
        return result;
    uint8_t sent = 0;
    result = dev.read(std::span<uint8_t>(&sent, 1), access);
    if (result == 0 && sent != crc8(crc, received))
        result = -EBADMSG;
    return result;
}

} // namespace

int AddressFaults::failure(unsigned index) const
{
    int err = 0;
    // Ranges include both ends, and where several overlap the last one in the list wins.
    for (const auto &f : failures)
        if (index >= f.first && index <= f.last)
            err = -f.err;
    return err;
}

void AddressFaults::forget_before(unsigned index)
{
    // The index only counts up, so a range that ended before it cannot match again. Entries for
    // the current index stay.
    std::erase_if(failures, [index](const Failure &x) { return x.last < index; });
    std::erase_if(corruptions, [index](const Corruption &x) { return x.last < index; });
    block_counts.erase(block_counts.begin(), block_counts.lower_bound(index));
}

uint8_t AddressFaults::corruption(unsigned index) const
{
    uint8_t mask = 0;
    for (const auto &c : corruptions)
        if (index >= c.first && index <= c.last)
            mask = c.mask;
    return mask;
}

int AddressFaults::block_count_at(unsigned index, Kind kind) const
{
    auto it = block_counts.find(index);
    if (it != block_counts.end())
        return it->second;
    // A count set for one index applies to whatever kind arrives there; the standing count applies
    // to SMBus block reads alone. -1 leaves the length alone.
    return kind == Kind::block_read ? block_count : -1;
}

int transact(BusState &bus, const ClientState &client, const Transfer &t,
             std::vector<uint8_t> &received)
{
    Chassis::Impl &impl = *bus.impl;
    uint16_t addr = t.address >= 0 ? static_cast<uint16_t>(t.address) : client.address;
    bool pec = client.pec && pec_applies(t.kind);
    AddressFaults &f = impl.faults[{bus.n, addr}];
    // The first transaction at an address has index 1. Counting comes before the lookup, so
    // unanswered and failed transactions use up an index too.
    unsigned index = ++f.seen;
    f.forget_before(index);

    received.clear();
    int result = f.failure(index);
    std::shared_ptr<Device> dev = f.not_answering ? nullptr : lookup(bus, addr);
    // An injected failure counts as acknowledged, even without a device, and this affects the wire
    // time below.
    bool acked = result != 0 || dev != nullptr;
    if (result == 0 && !dev)
        result = -ENXIO;
    if (result == 0) {
        result = exchange(*dev, addr, t, pec, pec && !dev->implements_pec(),
                          f.block_count_at(index, t.kind), received);
        // Inside a combined transfer the device gets no stop, as a repeated start follows. An
        // error ends the transfer early, so the stop is then sent regardless.
        if (t.stop || result != 0)
            dev->stop();
    }
    if (result != 0)
        received.clear();
    // The mask is applied after exchange has checked any PEC, so the flipped bits do not turn into
    // -EBADMSG there.
    if (uint8_t mask = f.corruption(index); mask != 0 && !is_write(t.kind))
        for (uint8_t &b : received)
            b ^= mask;

    Transaction entry;
    entry.bus = bus.n;
    entry.address = addr;
    entry.kind = t.kind;
    entry.reg = t.reg;
    bool write = is_write(t.kind);
    entry.data = write ? std::vector<uint8_t>(t.out.begin(), t.out.end()) : received;
    entry.result = result;
    entry.pec = pec;
    // A failed read is timed with the length asked for, since its received bytes have been
    // dropped.
    std::size_t moved = write ? t.out.size() : (result == 0 ? received.size() : t.read_len);
    unsigned bits = wire_bits(t.kind, moved, pec, acked);
    entry.wire_us_100k = wire_us(bits, 100e3);
    entry.wire_us_400k = wire_us(bits, 400e3);
    impl.log.record(std::move(entry));
    return result;
}

} // namespace vexa::sim
