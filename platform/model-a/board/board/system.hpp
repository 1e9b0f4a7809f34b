// Model A's system interface: the top-level object list, the CPLD writes
// of the start-up (none), the system EEPROM and the registers behind the
// CPLD versions text.
#pragma once

#include <array>

#include "board/cpld.hpp"
#include "tarn/board_types.hpp"
#include "vexa/records.h"

namespace board
{

// Chassis objects in the order the core lists them. The power-supply fans
// (fans 7 and 8) are children of their power supplies; thermal sensors 7 and
// 8 and the optical ports are reached otherwise.
// clang-format off
inline constexpr std::array<oid, 22> top_level_objects = {
    // positions 1 to 6: thermal sensors 1 to 6
    OID_MAKE(OID_TYPE_THERMAL, 1), OID_MAKE(OID_TYPE_THERMAL, 2), OID_MAKE(OID_TYPE_THERMAL, 3),
    OID_MAKE(OID_TYPE_THERMAL, 4), OID_MAKE(OID_TYPE_THERMAL, 5), OID_MAKE(OID_TYPE_THERMAL, 6),
    // positions 7 to 12: chassis fans 1 to 6
    OID_MAKE(OID_TYPE_FAN, 1), OID_MAKE(OID_TYPE_FAN, 2), OID_MAKE(OID_TYPE_FAN, 3),
    OID_MAKE(OID_TYPE_FAN, 4), OID_MAKE(OID_TYPE_FAN, 5), OID_MAKE(OID_TYPE_FAN, 6),
    // positions 13 and 14: power supplies 1 and 2
    OID_MAKE(OID_TYPE_PSU, 1), OID_MAKE(OID_TYPE_PSU, 2),
    // positions 15 to 22: LEDs 1 to 8
    OID_MAKE(OID_TYPE_LED, 1), OID_MAKE(OID_TYPE_LED, 2), OID_MAKE(OID_TYPE_LED, 3),
    OID_MAKE(OID_TYPE_LED, 4), OID_MAKE(OID_TYPE_LED, 5), OID_MAKE(OID_TYPE_LED, 6),
    OID_MAKE(OID_TYPE_LED, 7), OID_MAKE(OID_TYPE_LED, 8),
};
// clang-format on

// vexa_sysi_init writes nothing: the QSFP modules are taken out of reset by
// vexa_sfpi_init (board/ports.hpp).
inline constexpr std::array<board_types::cpld_write_row, 0> sysi_startup_writes = {};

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
