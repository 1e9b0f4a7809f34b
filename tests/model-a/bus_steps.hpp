// Transactions of the virtual chassis written as short texts, for
// comparisons of whole sequences, and the text of record fields.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/transaction.hpp"

namespace model_a_test
{

using vexa::sim::Kind;
using vexa::sim::Transaction;
using Bytes = std::vector<uint8_t>;

// One transaction as "<bus> <address> <kind> <register>[ = <bytes written>]",
// for example "2 0x32 byte-data-write 0x07 = 73"; "pec" is appended when
// packet error checking was on and "failed" when the transaction failed.
inline std::string step(const Transaction &t)
{
    char head[64];
    std::snprintf(head, sizeof(head), "%d 0x%02x %s", t.bus, t.address,
                  vexa::sim::to_string(t.kind));
    std::string s = head;
    if (t.reg >= 0) {
        char reg[16];
        std::snprintf(reg, sizeof(reg), " 0x%02x", t.reg);
        s += reg;
    }
    const bool write = t.kind == Kind::byte_data_write || t.kind == Kind::word_data_write ||
                       t.kind == Kind::block_write || t.kind == Kind::i2c_block_write ||
                       t.kind == Kind::byte_write || t.kind == Kind::write;
    if (write && !t.data.empty())
        s += " = " + vexa::sim::hex_bytes(t.data);
    if (t.pec)
        s += " pec";
    if (t.result != 0)
        s += " failed";
    return s;
}

inline std::vector<std::string> steps(const std::vector<Transaction> &log)
{
    std::vector<std::string> out;
    for (const Transaction &t : log)
        out.push_back(step(t));
    return out;
}

// The eight 32-byte I2C block reads of a whole 256-byte EEPROM.
inline std::vector<std::string> eeprom_block_reads(int bus, int address)
{
    std::vector<std::string> out;
    for (int offset = 0; offset < 256; offset += 32) {
        char s[64];
        std::snprintf(s, sizeof(s), "%d 0x%02x i2c-block-read 0x%02x", bus, address, offset);
        out.emplace_back(s);
    }
    return out;
}

// Appends b to a.
inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The text of a NUL-terminated record field.
template <std::size_t N> std::string text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace model_a_test
