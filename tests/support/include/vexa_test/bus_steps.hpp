// Transactions of the virtual chassis written out in full, one text each,
// for comparisons of whole sequences where the kind of transfer is the
// point ("2 0x4d word-data-read 0x00"); bus_lines.hpp has the short form.
// Programs that use it link vexa_sim.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sim/transaction.hpp"

namespace vexa_test
{

// One transaction as "<bus> <address> <kind> <register>[ = <bytes written>]",
// for example "2 0x32 byte-data-write 0x07 = 73"; "pec" is appended when
// packet error checking was on and "failed" when the transaction failed.
inline std::string step(const vexa::sim::Transaction &t)
{
    using vexa::sim::Kind;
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

inline std::vector<std::string> steps(const std::vector<vexa::sim::Transaction> &log)
{
    std::vector<std::string> out;
    for (const vexa::sim::Transaction &t : log)
        out.push_back(step(t));
    return out;
}

} // namespace vexa_test
