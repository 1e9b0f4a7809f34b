// Model B's system interface: the top-level object list, the CPLD writes
// of the start-up, the system EEPROM and the registers behind the CPLD
// versions text.
#pragma once

#include <array>
#include <cstdint>

#include "board/cpld.hpp"
#include "tarn/board_types.hpp"
#include "vexa/records.h"
#include "x86_64_tarn_m73_q6/config.h"

namespace board
{

// Chassis objects in the order the core lists them. The power-supply fans
// (fans 7 and 8) are children of their power supplies; thermal sensors 8
// and 9 and the optical ports are reached otherwise.
// clang-format off
inline constexpr std::array<oid, 23> top_level_objects = {
    // positions 1 to 7: thermal sensors 1 to 7
    OID_MAKE(OID_TYPE_THERMAL, 1), OID_MAKE(OID_TYPE_THERMAL, 2), OID_MAKE(OID_TYPE_THERMAL, 3),
    OID_MAKE(OID_TYPE_THERMAL, 4), OID_MAKE(OID_TYPE_THERMAL, 5), OID_MAKE(OID_TYPE_THERMAL, 6),
    OID_MAKE(OID_TYPE_THERMAL, 7),
    // positions 8 to 13: chassis fans 1 to 6
    OID_MAKE(OID_TYPE_FAN, 1), OID_MAKE(OID_TYPE_FAN, 2), OID_MAKE(OID_TYPE_FAN, 3),
    OID_MAKE(OID_TYPE_FAN, 4), OID_MAKE(OID_TYPE_FAN, 5), OID_MAKE(OID_TYPE_FAN, 6),
    // positions 14 and 15: power supplies 1 and 2
    OID_MAKE(OID_TYPE_PSU, 1), OID_MAKE(OID_TYPE_PSU, 2),
    // positions 16 to 23: LEDs 1 to 8
    OID_MAKE(OID_TYPE_LED, 1), OID_MAKE(OID_TYPE_LED, 2), OID_MAKE(OID_TYPE_LED, 3),
    OID_MAKE(OID_TYPE_LED, 4), OID_MAKE(OID_TYPE_LED, 5), OID_MAKE(OID_TYPE_LED, 6),
    OID_MAKE(OID_TYPE_LED, 7), OID_MAKE(OID_TYPE_LED, 8),
};
// clang-format on

// Low-power register bits at start: the build's low-power default ("0":
// no module in low-power mode).
inline constexpr uint8_t lp_mode_at_start = X86_64_TARN_M73_Q6_CONFIG_LPMODE_DEFAULT ? 0xFF : 0x00;

// vexa_sysi_init: the optical-module signals, in this order: every module
// out of reset (the reset lines are active low), then the low-power default.
// clang-format off
inline constexpr std::array<board_types::cpld_write_row, 8> sysi_startup_writes = {{
    {board_types::cpld::master, MASTER_CPLD_REG_QSFP_RESET_CONTROL_17_24,   0xFF},
    {board_types::cpld::master, MASTER_CPLD_REG_QSFP_RESET_CONTROL_25_32,   0xFF},
    {board_types::cpld::slave,  SLAVE_CPLD_REG_QSFP_RESET_CONTROL_1_8,      0xFF},
    {board_types::cpld::slave,  SLAVE_CPLD_REG_QSFP_RESET_CONTROL_9_16,     0xFF},
    {board_types::cpld::master, MASTER_CPLD_REG_QSFP_LP_MODE_CONTROL_17_24, lp_mode_at_start},
    {board_types::cpld::master, MASTER_CPLD_REG_QSFP_LP_MODE_CONTROL_25_32, lp_mode_at_start},
    {board_types::cpld::slave,  SLAVE_CPLD_REG_QSFP_LP_MODE_CONTROL_1_8,    lp_mode_at_start},
    {board_types::cpld::slave,  SLAVE_CPLD_REG_QSFP_LP_MODE_CONTROL_9_16,   lp_mode_at_start},
}};
// clang-format on

// The system IDPROM: 256 bytes of ONIE TlvInfo at bus 10, address 0x53,
// read one byte-data transaction per byte.
inline constexpr board_types::i2c_location system_eeprom = {10, 0x53};
inline constexpr int system_eeprom_size = 256;
inline constexpr auto system_eeprom_read = board_types::eeprom_read::bytewise;

// The revision registers of the system, master and slave CPLD, in the order
// of the versions text; the slave CPLD's is its last register, 0x0A.
inline constexpr int sys_cpld_revision_reg = SYS_CPLD_REG_BOARD_REVISION;
inline constexpr int master_cpld_revision_reg = MASTER_CPLD_REG_BOARD_REVISION;
inline constexpr int slave_cpld_revision_reg = SLAVE_CPLD_REG_BOARD_REVISION;

} // namespace board
