// Helpers of the model-A optical-port tests: a fresh model-A chassis per
// test, the bus traffic written as short lines (vexa_test/bus_lines.hpp),
// port bitmaps owned by the test, and the modules plugged into chosen cages.
//
// The hardware facts below are the switch's: the CPLDs on bus 2 (master
// 0x32, slave 0x33), master register 10 (QSFP select, 0 = selected), 11
// (QSFP low power), 12 (QSFP absent), 13 (QSFP reset, 0 = held), 17 (SFP+
// multiplexer, port + 1); slave registers 2..7 (SFP+ absent), 8..13 (TX
// disable), 14..19 (RX loss), 20..25 (TX fault), eight ports each; SFP+
// modules on bus 4, QSFP modules on bus 5, EEPROM device 0x50, diagnostics
// 0x51.
#pragma once

#include "hux/bitmap.h"
#include "vexa/sfpi.h"
#include "vexa/status.h"

#include "sim/images.hpp"
#include "sim/testing.hpp"
#include "vexa_test/bitmap.hpp"
#include "vexa_test/bus_lines.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sfp_test
{

constexpr int cpld_bus = 2;
constexpr int master = 0x32;
constexpr int slave = 0x33;
constexpr int sfp_bus = 4;
constexpr int qsfp_bus = 5;
constexpr int eeprom_dev = 0x50;
constexpr int dom_dev = 0x51;

constexpr int qsfp_select_reg = 10;
constexpr int qsfp_lp_reg = 11;
constexpr int qsfp_absent_reg = 12;
constexpr int qsfp_reset_reg = 13;
constexpr int sfp_mux_reg = 17;
constexpr int sfp_absent_base = 2;
constexpr int sfp_tx_disable_base = 8;
constexpr int sfp_rx_los_base = 14;
constexpr int sfp_tx_fault_base = 20;

constexpr int ports = 54;
constexpr int first_qsfp = 48;

inline bool is_qsfp(int port)
{
    return port >= first_qsfp;
}

using vexa_test::CaseName;
using vexa_test::hex2;
using vexa_test::range;
using vexa_test::operator+;

// Expected lines, written from the hardware description.
inline std::string rd(int address, int reg)
{
    return "2/" + hex2(address) + " rd " + hex2(reg);
}

inline std::string wr(int address, int reg, int value)
{
    return "2/" + hex2(address) + " wr " + hex2(reg) + " " + hex2(value);
}

inline std::string module_line(int port, const std::string &rest)
{
    return std::to_string(is_qsfp(port) ? qsfp_bus : sfp_bus) + "/" + rest;
}

// Deselection of every module: no QSFP selected, no SFP+ on the multiplexer.
inline std::vector<std::string> deselect()
{
    return {wr(master, qsfp_select_reg, 0x3F), wr(master, sfp_mux_reg, 0x00)};
}

// The selection write of a port.
inline std::string select(int port)
{
    if (is_qsfp(port))
        return wr(master, qsfp_select_reg, ~(1 << (port - first_qsfp)) & 0xFF);
    return wr(master, sfp_mux_reg, port + 1);
}

// Deselect, then select the port.
inline std::vector<std::string> path(int port)
{
    std::vector<std::string> lines = deselect();
    lines.push_back(select(port));
    return lines;
}

using Bitmap = vexa_test::Bitmap;

// The cages of the default chassis that hold a module.
inline const std::set<int> default_modules = {0, 1, 2, 3, 8, 17, 30, 46, 47, 48, 50, 53};

class SfpTest : public vexa::sim::ModelATest
{
  protected:
    void SetUp() override
    {
        vexa::sim::ModelATest::SetUp();
        chassis->clear_transactions();
    }

    std::vector<std::string> bus_log() const
    {
        return vexa_test::bus_lines(chassis->transactions());
    }

    // Modules in exactly these cages, then a clean log.
    void plug_only(const std::set<int> &plugged)
    {
        for (int p = 0; p < ports; ++p) {
            bool want = plugged.count(p) != 0;
            if (want && !chassis->module_present(p))
                chassis->insert_module(p, is_qsfp(p) ? vexa::sim::ModuleType::qsfp
                                                     : vexa::sim::ModuleType::sfp);
            else if (!want && chassis->module_present(p))
                chassis->remove_module(p);
        }
        chassis->clear_transactions();
    }

    // The module memory of device 0x50 or 0x51 as the chassis holds it.
    std::vector<uint8_t> module_memory(int port, int dev) const
    {
        auto d = chassis->module_device(port, static_cast<uint16_t>(dev));
        std::vector<uint8_t> bytes(256);
        if (auto eeprom = std::dynamic_pointer_cast<vexa::sim::Eeprom>(d))
            return eeprom->contents();
        if (auto regs = std::dynamic_pointer_cast<vexa::sim::CpldRegisters>(d)) {
            for (int i = 0; i < 256; ++i)
                bytes[static_cast<size_t>(i)] = regs->get(static_cast<uint8_t>(i));
            return bytes;
        }
        ADD_FAILURE() << "port " << port << " has no device " << dev;
        return bytes;
    }

    // The lower memory of a QSFP module (its control bytes).
    vexa::sim::CpldRegisters &qsfp_memory(int port) const
    {
        auto regs = std::dynamic_pointer_cast<vexa::sim::CpldRegisters>(
            chassis->module_device(port, eeprom_dev));
        if (!regs)
            throw vexa::sim::SimError("no QSFP module in cage " + std::to_string(port));
        return *regs;
    }
};

} // namespace sfp_test
