// Model-A optical ports: 48 SFP+ ports (0..47) whose signals are in the
// slave CPLD, eight to a register, and whose modules sit on I2C bus 4 behind
// a multiplexer steered by master register 17; 6 QSFP ports (48..53) whose
// signals are in the master CPLD and whose modules share I2C bus 5, each
// answering while its select bit in master register 10 is 0.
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
inline constexpr std::array<board_types::port_bank, 7> port_banks = {{
    // first count kind               signals      presence                              reset                            low power                           TX disable                              RX loss                              TX fault                              select CPLD   select register                    select style                bus
    {  0, 8, module_kind::sfp,  cpld::slave,  SLAVE_CPLD_REG_SFP_MOD_ABS_1_8,       no_reg,                          no_reg,                             SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_1_8,   SLAVE_CPLD_REG_SFP_MOD_RX_LOS_1_8,   SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_1_8,   cpld::master, MASTER_CPLD_REG_SFP_I2C_MUX,       select_style::port_plus_one, 4},
    {  8, 8, module_kind::sfp,  cpld::slave,  SLAVE_CPLD_REG_SFP_MOD_ABS_9_16,      no_reg,                          no_reg,                             SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_9_16,  SLAVE_CPLD_REG_SFP_MOD_RX_LOS_9_16,  SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_9_16,  cpld::master, MASTER_CPLD_REG_SFP_I2C_MUX,       select_style::port_plus_one, 4},
    { 16, 8, module_kind::sfp,  cpld::slave,  SLAVE_CPLD_REG_SFP_MOD_ABS_17_24,     no_reg,                          no_reg,                             SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_17_24, SLAVE_CPLD_REG_SFP_MOD_RX_LOS_17_24, SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_17_24, cpld::master, MASTER_CPLD_REG_SFP_I2C_MUX,       select_style::port_plus_one, 4},
    { 24, 8, module_kind::sfp,  cpld::slave,  SLAVE_CPLD_REG_SFP_MOD_ABS_25_32,     no_reg,                          no_reg,                             SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_25_32, SLAVE_CPLD_REG_SFP_MOD_RX_LOS_25_32, SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_25_32, cpld::master, MASTER_CPLD_REG_SFP_I2C_MUX,       select_style::port_plus_one, 4},
    { 32, 8, module_kind::sfp,  cpld::slave,  SLAVE_CPLD_REG_SFP_MOD_ABS_33_40,     no_reg,                          no_reg,                             SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_33_40, SLAVE_CPLD_REG_SFP_MOD_RX_LOS_33_40, SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_33_40, cpld::master, MASTER_CPLD_REG_SFP_I2C_MUX,       select_style::port_plus_one, 4},
    { 40, 8, module_kind::sfp,  cpld::slave,  SLAVE_CPLD_REG_SFP_MOD_ABS_41_48,     no_reg,                          no_reg,                             SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_41_48, SLAVE_CPLD_REG_SFP_MOD_RX_LOS_41_48, SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_41_48, cpld::master, MASTER_CPLD_REG_SFP_I2C_MUX,       select_style::port_plus_one, 4},
    { 48, 6, module_kind::qsfp, cpld::master, MASTER_CPLD_REG_QSFP_PRESENCE_STATUS, MASTER_CPLD_REG_QSFP_RESET_CONTROL, MASTER_CPLD_REG_QSFP_LP_MODE_CONTROL, no_reg,                               no_reg,                              no_reg,                                cpld::master, MASTER_CPLD_REG_QSFP_MODE_CONTROL, select_style::bit_low,       5},
}};

// Deselection of every module, in this order: no QSFP module selected (bits
// 6 and 7 written 0), then no SFP+ module on the multiplexer.
inline constexpr std::array<board_types::deselect_write, 2> port_deselect = {{
    // CPLD        register                           value  module bus
    {cpld::master, MASTER_CPLD_REG_QSFP_MODE_CONTROL, 0x3F, 5},
    {cpld::master, MASTER_CPLD_REG_SFP_I2C_MUX,       0x00, 4},
}};

// vexa_sfpi_init: master register 13, every QSFP module out of reset (one
// bit per QSFP port; bits 6 and 7 written 0).
inline constexpr std::array<board_types::cpld_write_row, 1> sfpi_startup_writes = {{
    {cpld::master, MASTER_CPLD_REG_QSFP_RESET_CONTROL, 0x3F},
}};
// clang-format on

// Status of a port number outside 0..53: from presence, selection, module
// access, and control set and get of a control the operation implements.
inline constexpr int port_bad_status = ST_BAD_PARAM;
inline constexpr int port_control_bad_status = ST_BAD_PARAM;

// The module EEPROM inside a module.
inline constexpr uint8_t module_eeprom_device = 0x50;

} // namespace board
