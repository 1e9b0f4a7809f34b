// Model A's system EEPROM and the registers behind its CPLD versions text.
#pragma once

#include "board/cpld.hpp"
#include "board_types.hpp"

namespace board
{

// The system IDPROM: 256 bytes of ONIE TlvInfo at bus 2, address 0x53,
// read in I2C blocks.
inline constexpr board_types::i2c_location system_eeprom = {2, 0x53};
inline constexpr int system_eeprom_size = 256;
inline constexpr auto system_eeprom_read = board_types::eeprom_read::block;

// The revision registers of the system, master and slave CPLD, in the order
// of the versions text.
inline constexpr int sys_cpld_revision_reg = SYS_CPLD_REG_BOARD_REVISION;
inline constexpr int master_cpld_revision_reg = MASTER_CPLD_REG_BOARD_REVISION;
inline constexpr int slave_cpld_revision_reg = SLAVE_CPLD_REG_BOARD_REVISION;

} // namespace board
