// The wire of a simulated bus: one transaction as the Linux i2c core puts it
// on the bus, handed to the device that answers at the address, with the
// faults of that address and an entry in the transaction log.
#pragma once

#include "sim/transaction.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vexa::sim
{

struct BusState;
struct ClientState;

// One transaction.
struct Transfer {
    Kind kind = Kind::quick;
    int reg = -1;                 // command byte; -1 for none
    std::span<const uint8_t> out; // bytes written after the command byte (no count byte)
    std::size_t read_len = 0;     // bytes to read; an SMBus block read takes the device's count
    int address = -1;             // -1: the client's address (I2C_RDWR messages carry their own)
    bool stop = true;             // false inside a combined transfer: a repeated start follows
};

// Runs the transfer with the simulator lock held: 0 or -errno as the i2c-dev
// driver returns it. `received` gets the bytes read (empty on failure).
int transact(BusState &bus, const ClientState &client, const Transfer &transfer,
             std::vector<uint8_t> &received);

} // namespace vexa::sim
