// Model-B optical ports: 32 QSFP ports, numbered by their bit in the CPLD
// registers. Ports 0..15 have their signals in the slave CPLD and their
// modules on I2C bus 12, ports 16..31 in the master CPLD and on bus 13;
// each CPLD has two registers per signal, eight ports each, port p at bit
// p%8. A module answers while its select bit is 0 (and it is out of reset).
#pragma once

#include <array>
#include <cstdint>

#include "board/cpld.hpp"
#include "tarn/board_types.hpp"
#include "vexa/status.h"

namespace board
{

using board_types::cpld;
using board_types::module_kind;
using board_types::no_reg;
using board_types::select_style;

// clang-format off
inline constexpr std::array<board_types::port_bank, 4> port_banks = {{
    // first count kind               signals      presence                                     reset                                     low power                                  TX disable RX loss TX fault select CPLD   select register                          select style          bus
    {  0, 8, module_kind::qsfp, cpld::slave,  SLAVE_CPLD_REG_QSFP_PRESENCE_CONTROL_1_8,    SLAVE_CPLD_REG_QSFP_RESET_CONTROL_1_8,    SLAVE_CPLD_REG_QSFP_LP_MODE_CONTROL_1_8,    no_reg,    no_reg, no_reg,  cpld::slave,  SLAVE_CPLD_REG_QSFP_MODE_CONTROL_1_8,    select_style::bit_low, 12},
    {  8, 8, module_kind::qsfp, cpld::slave,  SLAVE_CPLD_REG_QSFP_PRESENCE_CONTROL_9_16,   SLAVE_CPLD_REG_QSFP_RESET_CONTROL_9_16,   SLAVE_CPLD_REG_QSFP_LP_MODE_CONTROL_9_16,   no_reg,    no_reg, no_reg,  cpld::slave,  SLAVE_CPLD_REG_QSFP_MODE_CONTROL_9_16,   select_style::bit_low, 12},
    { 16, 8, module_kind::qsfp, cpld::master, MASTER_CPLD_REG_QSFP_PRESENCE_CONTROL_17_24, MASTER_CPLD_REG_QSFP_RESET_CONTROL_17_24, MASTER_CPLD_REG_QSFP_LP_MODE_CONTROL_17_24, no_reg,    no_reg, no_reg,  cpld::master, MASTER_CPLD_REG_QSFP_MODE_CONTROL_17_24, select_style::bit_low, 13},
    { 24, 8, module_kind::qsfp, cpld::master, MASTER_CPLD_REG_QSFP_PRESENCE_CONTROL_25_32, MASTER_CPLD_REG_QSFP_RESET_CONTROL_25_32, MASTER_CPLD_REG_QSFP_LP_MODE_CONTROL_25_32, no_reg,    no_reg, no_reg,  cpld::master, MASTER_CPLD_REG_QSFP_MODE_CONTROL_25_32, select_style::bit_low, 13},
}};

// Deselection of every module, in this order: the master CPLD's two select
// registers (bus 13), then the slave CPLD's (bus 12).
inline constexpr std::array<board_types::deselect_write, 4> port_deselect = {{
    // CPLD        register                                 value  module bus
    {cpld::master, MASTER_CPLD_REG_QSFP_MODE_CONTROL_17_24, 0xFF, 13},
    {cpld::master, MASTER_CPLD_REG_QSFP_MODE_CONTROL_25_32, 0xFF, 13},
    {cpld::slave,  SLAVE_CPLD_REG_QSFP_MODE_CONTROL_1_8,    0xFF, 12},
    {cpld::slave,  SLAVE_CPLD_REG_QSFP_MODE_CONTROL_9_16,   0xFF, 12},
}};
// clang-format on

// vexa_sfpi_init writes nothing: the module signals are set at start-up by
// vexa_sysi_init (board/system.hpp).
inline constexpr std::array<board_types::cpld_write_row, 0> sfpi_startup_writes = {};

// Status of a port number outside 0..31: from presence, selection and
// module access; control set and get refuse it as a control the port does
// not have.
inline constexpr int port_bad_status = ST_INVALID;
inline constexpr int port_control_bad_status = ST_UNSUPPORTED;

// The module EEPROM inside a module.
inline constexpr uint8_t module_eeprom_device = 0x50;

} // namespace board
