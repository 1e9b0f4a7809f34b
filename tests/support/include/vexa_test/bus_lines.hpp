// The virtual chassis's transaction log as short lines that a test can
// compare with the traffic it expects, written from the hardware
// description: "2/32 rd 0c" (byte-data read of register 0x0c at address
// 0x32 on bus 2), "2/32 wr 0a 3f", "4/50 blk 20 x32" (I2C block read at
// 0x20, 32 bytes received), "5/50 rdw 16", "5/50 wrw 16 ef be"; a
// transaction with packet error checking ends in " pec", a failed one in
// " failed". Also small helpers that the chassis tests share: the reads of
// a whole EEPROM, joining line lists, test names of parameter rows, port
// ranges.
// Programs that use it link vexa_sim.
#pragma once

#include "sim/transaction.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace vexa_test
{

inline std::string hex2(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02x", v & 0xFF);
    return buf;
}

inline std::string bus_line(const vexa::sim::Transaction &t)
{
    using vexa::sim::Kind;
    std::string line = std::to_string(t.bus) + "/" + hex2(t.address) + " ";
    switch (t.kind) {
    case Kind::byte_data_read:
        line += "rd " + hex2(t.reg);
        break;
    case Kind::byte_data_write:
        line += "wr " + hex2(t.reg);
        break;
    case Kind::word_data_read:
        line += "rdw " + hex2(t.reg);
        break;
    case Kind::word_data_write:
        line += "wrw " + hex2(t.reg);
        break;
    case Kind::i2c_block_read:
        line += "blk " + hex2(t.reg);
        if (t.result == 0)
            line += " x" + std::to_string(t.data.size());
        break;
    default:
        line += std::string(vexa::sim::to_string(t.kind)) + " " + hex2(t.reg);
        break;
    }
    if (t.kind == Kind::byte_data_write || t.kind == Kind::word_data_write)
        for (uint8_t b : t.data)
            line += " " + hex2(b);
    if (t.pec)
        line += " pec";
    if (t.result != 0)
        line += " failed";
    return line;
}

inline std::vector<std::string> bus_lines(const std::vector<vexa::sim::Transaction> &log)
{
    std::vector<std::string> lines;
    for (const auto &t : log)
        lines.push_back(bus_line(t));
    return lines;
}

// The lines of reading `size` bytes of an EEPROM from offset 0: one
// byte-data read per byte ("10/53 rd 00" ... "10/53 rd ff"), or I2C block
// reads of 32 bytes ("2/53 blk 00 x32", "2/53 blk 20 x32", ...).
inline std::vector<std::string> eeprom_byte_reads(int bus, int address, int size = 256)
{
    std::vector<std::string> lines;
    for (int offset = 0; offset < size; ++offset)
        lines.push_back(std::to_string(bus) + "/" + hex2(address) + " rd " + hex2(offset));
    return lines;
}

inline std::vector<std::string> eeprom_block_reads(int bus, int address, int size = 256)
{
    std::vector<std::string> lines;
    for (int offset = 0; offset < size; offset += 32)
        lines.push_back(std::to_string(bus) + "/" + hex2(address) + " blk " + hex2(offset) + " x" +
                        std::to_string(size - offset < 32 ? size - offset : 32));
    return lines;
}

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Test names of parameter rows that carry a `name`.
struct CaseName {
    template <class Row> std::string operator()(const ::testing::TestParamInfo<Row> &row) const
    {
        return row.param.name;
    }
};

inline std::set<int> range(int first, int last)
{
    std::set<int> r;
    for (int p = first; p <= last; ++p)
        r.insert(p);
    return r;
}

} // namespace vexa_test
