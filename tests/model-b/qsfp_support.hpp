// Helpers of the model-B optical-port tests: a fresh model-B chassis per
// test, the bus traffic as short lines (vexa_test/bus_lines.hpp), and the
// modules plugged into chosen cages.
//
// The hardware facts below are the switch's: the CPLDs on bus 10 (master
// 0x32, slave 0x33); 32 QSFP ports in four groups of eight, port p at bit
// p%8 of its group's registers:
//   ports  0..7   slave  select 0   low power 2   presence 4   reset 6   bus 12
//   ports  8..15  slave  select 1   low power 3   presence 5   reset 7   bus 12
//   ports 16..23  master select 10  low power 12  presence 14  reset 16  bus 13
//   ports 24..31  master select 11  low power 13  presence 15  reset 17  bus 13
// Select bit 0 = selected, low-power bit 1 = low power, presence bit 1 =
// absent, reset bit 0 = held in reset. Module EEPROM at device 0x50.
#pragma once

#include "vexa/sfpi.h"
#include "vexa/status.h"

#include "sim/testing.hpp"
#include "vexa_test/bitmap.hpp"
#include "vexa_test/bus_lines.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qsfp_test
{

using vexa_test::Bitmap;
using vexa_test::CaseName;
using vexa_test::hex2;
using vexa_test::range;
using vexa_test::operator+;

constexpr int cpld_bus = 10;
constexpr int master = 0x32;
constexpr int slave = 0x33;
constexpr int eeprom_dev = 0x50;
constexpr int ports = 32;

// The registers and bus of a port's group.
struct Group {
    int cpld;
    int select;
    int lp_mode;
    int presence;
    int reset;
    int bus;
};

inline Group group(int port)
{
    if (port < 8)
        return {slave, 0, 2, 4, 6, 12};
    if (port < 16)
        return {slave, 1, 3, 5, 7, 12};
    if (port < 24)
        return {master, 10, 12, 14, 16, 13};
    return {master, 11, 13, 15, 17, 13};
}

inline int bit(int port)
{
    return 1 << (port % 8);
}

// The presence bitmap's numbering: the ports are paired 0-1, 2-3, ...
inline int partner(int port)
{
    return port % 2 == 0 ? port + 1 : port - 1;
}

// Expected lines, written from the hardware description.
inline std::string rd(int address, int reg)
{
    return "10/" + hex2(address) + " rd " + hex2(reg);
}

inline std::string wr(int address, int reg, int value)
{
    return "10/" + hex2(address) + " wr " + hex2(reg) + " " + hex2(value);
}

inline std::string module_line(int port, const std::string &rest)
{
    return std::to_string(group(port).bus) + "/" + rest;
}

// No module selected: the master CPLD's two select registers, then the
// slave CPLD's.
inline std::vector<std::string> deselect()
{
    return {wr(master, 10, 0xFF), wr(master, 11, 0xFF), wr(slave, 0, 0xFF), wr(slave, 1, 0xFF)};
}

inline int select_value(int port)
{
    return ~bit(port) & 0xFF;
}

inline std::string select(int port)
{
    return wr(group(port).cpld, group(port).select, select_value(port));
}

// Deselect, then select the port.
inline std::vector<std::string> path(int port)
{
    return deselect() + std::vector<std::string>{select(port)};
}

inline std::vector<std::string> presence_read(int port)
{
    return {rd(group(port).cpld, group(port).presence)};
}

// The cages of the default chassis that hold a module.
inline const std::set<int> default_modules = {0, 1, 3, 10, 20, 31};

class QsfpTest : public vexa::sim::ModelBTest
{
  protected:
    void SetUp() override
    {
        vexa::sim::ModelBTest::SetUp();
        chassis->clear_transactions();
    }

    std::vector<std::string> bus_log() const
    {
        return vexa_test::bus_lines(chassis->transactions());
    }

    vexa::sim::CpldRegisters &cpld(int address) const
    {
        return address == master ? chassis->master_cpld() : chassis->slave_cpld();
    }

    uint8_t reg(int address, int r) const { return cpld(address).get(static_cast<uint8_t>(r)); }
    void set_reg(int address, int r, int value)
    {
        cpld(address).set(static_cast<uint8_t>(r), static_cast<uint8_t>(value));
    }

    // Modules in exactly these cages, then a clean log.
    void plug_only(const std::set<int> &plugged)
    {
        for (int p = 0; p < ports; ++p) {
            bool want = plugged.count(p) != 0;
            if (want && !chassis->module_present(p))
                chassis->insert_module(p, vexa::sim::ModuleType::qsfp);
            else if (!want && chassis->module_present(p))
                chassis->remove_module(p);
        }
        chassis->clear_transactions();
    }

    // The memory of a module's device 0x50 (SFF-8636 lower memory and upper
    // page 00h).
    vexa::sim::CpldRegisters &memory(int port) const
    {
        auto regs = std::dynamic_pointer_cast<vexa::sim::CpldRegisters>(
            chassis->module_device(port, eeprom_dev));
        if (!regs)
            throw vexa::sim::SimError("no module in cage " + std::to_string(port));
        return *regs;
    }
    std::vector<uint8_t> memory_bytes(int port) const
    {
        std::vector<uint8_t> bytes(256);
        for (int i = 0; i < 256; ++i)
            bytes[static_cast<size_t>(i)] = memory(port).get(static_cast<uint8_t>(i));
        return bytes;
    }
};

} // namespace qsfp_test
