// Transaction kinds, wire times and the JSON form of a transaction.
#include "sim/transaction.hpp"

#include <cstdio>

namespace vexa::sim
{

// Turns transactions into names, wire times and JSON text without keeping any state. wire_bits()
// counts what a transfer puts on the bus and wire_us() converts such a count to microseconds at a
// given clock, while to_json_line() builds on to_string() and hex_bytes(). A new kind needs a case
// in to_string(), which otherwise yields "?", and in wire_bits(), which otherwise counts the
// address alone.
const char *to_string(Kind kind)
{
    switch (kind) {
    case Kind::quick:
        return "quick";
    case Kind::byte_read:
        return "byte-read";
    case Kind::byte_write:
        return "byte-write";
    case Kind::byte_data_read:
        return "byte-data-read";
    case Kind::byte_data_write:
        return "byte-data-write";
    case Kind::word_data_read:
        return "word-data-read";
    case Kind::word_data_write:
        return "word-data-write";
    case Kind::block_read:
        return "block-read";
    case Kind::block_write:
        return "block-write";
    case Kind::i2c_block_read:
        return "i2c-block-read";
    case Kind::i2c_block_write:
        return "i2c-block-write";
    case Kind::read:
        return "read";
    case Kind::write:
        return "write";
    }
    return "?";
}

// Quick transactions count as not writing, like the reads. A new writing kind must be listed here,
// or the default reports it as a read.
bool is_write(Kind kind)
{
    switch (kind) {
    case Kind::byte_write:
    case Kind::byte_data_write:
    case Kind::word_data_write:
    case Kind::block_write:
    case Kind::i2c_block_write:
    case Kind::write:
        return true;
    default:
        return false;
    }
}

namespace
{

// One start, repeated start or stop condition is counted as one bit time;
// every byte on the wire takes eight bits and the acknowledge bit.
constexpr unsigned condition_bits = 1;
constexpr unsigned byte_bits = 9;

} // namespace

// Adds the parts of each transfer to a base of 11 bits (start, address byte, stop). A
// byte-data-read of one byte without PEC takes 11 + 9 (command) + 10 (restart) + 9 = 39 bits.
unsigned wire_bits(Kind kind, std::size_t bytes, bool pec, bool address_acked)
{
    unsigned start_address_stop = condition_bits + byte_bits + condition_bits;
    // With no acknowledge of the address the transfer ends there, so the 11 bits stand whatever
    // the kind and size.
    if (!address_acked)
        return start_address_stop;
    unsigned bits = start_address_stop;
    unsigned data = static_cast<unsigned>(bytes) * byte_bits;
    unsigned pec_bits = pec ? byte_bits : 0;
    unsigned command = byte_bits;
    unsigned restart = condition_bits + byte_bits; // repeated start and the address again
    switch (kind) {
    case Kind::quick:
        break;
    case Kind::byte_read:
    case Kind::byte_write:
        bits += data + pec_bits;
        break;
    case Kind::byte_data_write:
    case Kind::word_data_write:
        bits += command + data + pec_bits;
        break;
    case Kind::byte_data_read:
    case Kind::word_data_read:
        bits += command + restart + data + pec_bits;
        break;
    case Kind::block_write:
        // The count byte is added here, so the bytes passed in must not include it: four bytes
        // with PEC give 11 + 9 + 9 + 36 + 9 = 74 bits.
        bits += command + byte_bits /* count */ + data + pec_bits;
        break;
    case Kind::block_read:
        bits += command + restart + byte_bits /* count */ + data + pec_bits;
        break;
    case Kind::i2c_block_write:
        // The I2C block kinds carry no count byte, and the pec flag has no effect on them or on
        // plain reads and writes.
        bits += command + data;
        break;
    case Kind::i2c_block_read:
        bits += command + restart + data;
        break;
    case Kind::read:
    case Kind::write:
        bits += data;
        break;
    }
    return bits;
}

double wire_us(unsigned bits, double hz)
{
    // 39 bits at 100000 Hz give 390 microseconds; a zero or negative clock gives 0 instead of a
    // division by zero.
    return hz > 0 ? bits * 1e6 / hz : 0.0;
}

std::string hex_bytes(const std::vector<uint8_t> &bytes)
{
    std::string out;
    out.reserve(bytes.size() * 3);
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02x", bytes[i]);
        if (i)
            out += ' ';
        out += buf;
    }
    return out;
}

std::string to_json_line(const Transaction &t)
{
    // Addresses and registers in hex, as i2c-tools, the scenarios and the
    // dumps write them; the bus is the number of /dev/i2c-N.
    char address[16], reg[16] = "null";
    // The quotes are part of the buffer, so that a negative register can stay a bare null.
    std::snprintf(address, sizeof address, "\"0x%02x\"", t.address);
    if (t.reg >= 0)
        std::snprintf(reg, sizeof reg, "\"0x%02x\"", t.reg);
    // The strings need no JSON escaping, as they hold only hex digits, spaces and the fixed kind
    // names. No line break is appended.
    std::string out = "{\"seq\":" + std::to_string(t.seq) + ",\"bus\":" + std::to_string(t.bus) +
                      ",\"address\":" + address + ",\"kind\":\"" + to_string(t.kind) +
                      "\",\"register\":" + reg + ",\"data\":\"" + hex_bytes(t.data) +
                      "\",\"length\":" + std::to_string(t.data.size()) +
                      ",\"result\":" + std::to_string(t.result) +
                      ",\"pid\":" + (t.pid > 0 ? std::to_string(t.pid) : "null") + "}";
    return out;
}

} // namespace vexa::sim
