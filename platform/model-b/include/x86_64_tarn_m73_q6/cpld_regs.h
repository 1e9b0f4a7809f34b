/*
 * Register numbers of the three model-B CPLDs (all on I2C bus 10: system
 * CPLD 0x31, master CPLD 0x32, slave CPLD 0x33), each an enumeration with
 * its exported family (<enum>_map, _desc_map, _name, _value, _desc, _valid).
 * The register dumps walk the maps in this order. The system CPLD's table is
 * the one every tarn model shares (tarn/cpld_regs.h).
 *
 * The QSFP signal registers hold eight ports each, port p at bit p%8; the
 * names number the ports from 1 (QSFP_MODE_CONTROL_1_8 holds ports 0..7).
 * Ports 0..15 are in the slave CPLD, ports 16..31 in the master CPLD.
 */
#ifndef X86_64_TARN_M73_Q6_CPLD_REGS_H
#define X86_64_TARN_M73_Q6_CPLD_REGS_H

#include "hux/enum.h"
#include "tarn/cpld_regs.h"

HUX_BEGIN_DECLS

/* clang-format off */
/* Register 0 of the master CPLD has no entry. */
#define MASTER_CPLD_REG_ENTRIES(X)                                                                    \
    X(MASTER_CPLD_REG_BOARD_REVISION, "BOARD_REVISION", 0x01, "None")                                 \
    X(MASTER_CPLD_REG_SOFTWARE_RESET, "SOFTWARE_RESET", 0x02, "None")                                 \
    X(MASTER_CPLD_REG_POWER_SUPPLY_STATUS, "POWER_SUPPLY_STATUS", 0x03, "None")                       \
    X(MASTER_CPLD_REG_POWER_ENABLE, "POWER_ENABLE", 0x04, "None")                                     \
    X(MASTER_CPLD_REG_POWER_STATUS, "POWER_STATUS", 0x05, "None")                                     \
    X(MASTER_CPLD_REG_INTERRUPT, "INTERRUPT", 0x06, "None")                                           \
    X(MASTER_CPLD_REG_LED_CONTROL_1, "LED_CONTROL_1", 0x07, "None")                                   \
    X(MASTER_CPLD_REG_FAN_STATUS_1, "FAN_STATUS_1", 0x08, "None")                                     \
    X(MASTER_CPLD_REG_FAN_STATUS_2, "FAN_STATUS_2", 0x09, "None")                                     \
    X(MASTER_CPLD_REG_QSFP_MODE_CONTROL_17_24, "QSFP_MODE_CONTROL_17_24", 0x0A, "None")               \
    X(MASTER_CPLD_REG_QSFP_MODE_CONTROL_25_32, "QSFP_MODE_CONTROL_25_32", 0x0B, "None")               \
    X(MASTER_CPLD_REG_QSFP_LP_MODE_CONTROL_17_24, "QSFP_LP_MODE_CONTROL_17_24", 0x0C, "None")         \
    X(MASTER_CPLD_REG_QSFP_LP_MODE_CONTROL_25_32, "QSFP_LP_MODE_CONTROL_25_32", 0x0D, "None")         \
    X(MASTER_CPLD_REG_QSFP_PRESENCE_CONTROL_17_24, "QSFP_PRESENCE_CONTROL_17_24", 0x0E, "None")       \
    X(MASTER_CPLD_REG_QSFP_PRESENCE_CONTROL_25_32, "QSFP_PRESENCE_CONTROL_25_32", 0x0F, "None")       \
    X(MASTER_CPLD_REG_QSFP_RESET_CONTROL_17_24, "QSFP_RESET_CONTROL_17_24", 0x10, "None")             \
    X(MASTER_CPLD_REG_QSFP_RESET_CONTROL_25_32, "QSFP_RESET_CONTROL_25_32", 0x11, "None")             \
    X(MASTER_CPLD_REG_QSFP_INTERRUPT_CONTROL_17_24, "QSFP_INTERRUPT_CONTROL_17_24", 0x12, "None")     \
    X(MASTER_CPLD_REG_QSFP_INTERRUPT_CONTROL_25_32, "QSFP_INTERRUPT_CONTROL_25_32", 0x13, "None")     \
    X(MASTER_CPLD_REG_STACK_LED_CONTROL, "STACK_LED_CONTROL", 0x14, "None")

/* The board revision is the last register of the slave CPLD. */
#define SLAVE_CPLD_REG_ENTRIES(X)                                                                     \
    X(SLAVE_CPLD_REG_QSFP_MODE_CONTROL_1_8, "QSFP_MODE_CONTROL_1_8", 0x00, "None")                     \
    X(SLAVE_CPLD_REG_QSFP_MODE_CONTROL_9_16, "QSFP_MODE_CONTROL_9_16", 0x01, "None")                   \
    X(SLAVE_CPLD_REG_QSFP_LP_MODE_CONTROL_1_8, "QSFP_LP_MODE_CONTROL_1_8", 0x02, "None")               \
    X(SLAVE_CPLD_REG_QSFP_LP_MODE_CONTROL_9_16, "QSFP_LP_MODE_CONTROL_9_16", 0x03, "None")             \
    X(SLAVE_CPLD_REG_QSFP_PRESENCE_CONTROL_1_8, "QSFP_PRESENCE_CONTROL_1_8", 0x04, "None")             \
    X(SLAVE_CPLD_REG_QSFP_PRESENCE_CONTROL_9_16, "QSFP_PRESENCE_CONTROL_9_16", 0x05, "None")           \
    X(SLAVE_CPLD_REG_QSFP_RESET_CONTROL_1_8, "QSFP_RESET_CONTROL_1_8", 0x06, "None")                   \
    X(SLAVE_CPLD_REG_QSFP_RESET_CONTROL_9_16, "QSFP_RESET_CONTROL_9_16", 0x07, "None")                 \
    X(SLAVE_CPLD_REG_QSFP_INTERRUPT_CONTROL_1_8, "QSFP_INTERRUPT_CONTROL_1_8", 0x08, "None")           \
    X(SLAVE_CPLD_REG_QSFP_INTERRUPT_CONTROL_9_16, "QSFP_INTERRUPT_CONTROL_9_16", 0x09, "None")         \
    X(SLAVE_CPLD_REG_BOARD_REVISION, "BOARD_REVISION", 0x0A, "None")
/* clang-format on */

HUX_ENUM_DECLARE(sys_cpld_reg, SYS_CPLD_REG_ENTRIES);
HUX_ENUM_DECLARE(master_cpld_reg, MASTER_CPLD_REG_ENTRIES);
HUX_ENUM_DECLARE(slave_cpld_reg, SLAVE_CPLD_REG_ENTRIES);

HUX_END_DECLS

#endif
