/*
 * Register numbers of the three model-A CPLDs (all on I2C bus 2: system
 * CPLD 0x31, master CPLD 0x32, slave CPLD 0x33), each an enumeration with
 * its exported family (<enum>_map, _desc_map, _name, _value, _desc, _valid).
 * The register dumps walk the maps in this order. The system CPLD's table is
 * the one every tarn model shares (tarn/cpld_regs.h).
 */
#ifndef X86_64_TARN_M71_Q5_CPLD_REGS_H
#define X86_64_TARN_M71_Q5_CPLD_REGS_H

#include "hux/enum.h"
#include "tarn/cpld_regs.h"

/* Turns X-macro lists into the register enumerations and name tables through which the rest of the
   library addresses the CPLDs. A list row carries the enumerator, its printed name, its number and
   a description, so one edit to a row changes the constant and the dump text together. The dump
   functions follow a map until they meet a null name and hand each value to the matching read
   function, which narrows it to eight bits before the I2C call. Register numbers therefore have to
   stay within 0x00 to 0xFF, and a row added here is also read on the bus by the next dump. */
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
    X(MASTER_CPLD_REG_LED_CONTROL, "LED_CONTROL", 0x07, "None")                                       \
    X(MASTER_CPLD_REG_FAN_STATUS_1, "FAN_STATUS_1", 0x08, "None")                                     \
    X(MASTER_CPLD_REG_FAN_STATUS_2, "FAN_STATUS_2", 0x09, "None")                                     \
    X(MASTER_CPLD_REG_QSFP_MODE_CONTROL, "QSFP_MODE_CONTROL", 0x0A, "None")                           \
    X(MASTER_CPLD_REG_QSFP_LP_MODE_CONTROL, "QSFP_LP_MODE_CONTROL", 0x0B, "None")                     \
    X(MASTER_CPLD_REG_QSFP_PRESENCE_STATUS, "QSFP_PRESENCE_STATUS", 0x0C, "None")                     \
    X(MASTER_CPLD_REG_QSFP_RESET_CONTROL, "QSFP_RESET_CONTROL", 0x0D, "None")                         \
    X(MASTER_CPLD_REG_QSFP_INTERRUPT_STATUS, "QSFP_INTERRUPT_STATUS", 0x0E, "None")                   \
    X(MASTER_CPLD_REG_STACK_LED_CONTROL, "STACK_LED_CONTROL", 0x0F, "None")                           \
    X(MASTER_CPLD_REG_TRIDENT2_RVO_AVS_CONTROL, "TRIDENT2_RVO_AVS_CONTROL", 0x10, "None")             \
    X(MASTER_CPLD_REG_SFP_I2C_MUX, "SFP_I2C_MUX", 0x11, "None")

/* The SFP+ status and control registers hold eight ports each, port p at
 * register base + p/8, bit p%8 (the names number the ports from 1). */
#define SLAVE_CPLD_REG_ENTRIES(X)                                                                     \
    X(SLAVE_CPLD_REG_BOARD_REVISION, "BOARD_REVISION", 0x00, "None")                                  \
    X(SLAVE_CPLD_REG_SFP_I2C_MUX_SELECT, "SFP_I2C_MUX_SELECT", 0x01, "None")                           \
    X(SLAVE_CPLD_REG_SFP_MOD_ABS_1_8, "SFP_MOD_ABS_1_8", 0x02, "None")                                 \
    X(SLAVE_CPLD_REG_SFP_MOD_ABS_9_16, "SFP_MOD_ABS_9_16", 0x03, "None")                               \
    X(SLAVE_CPLD_REG_SFP_MOD_ABS_17_24, "SFP_MOD_ABS_17_24", 0x04, "None")                             \
    X(SLAVE_CPLD_REG_SFP_MOD_ABS_25_32, "SFP_MOD_ABS_25_32", 0x05, "None")                             \
    X(SLAVE_CPLD_REG_SFP_MOD_ABS_33_40, "SFP_MOD_ABS_33_40", 0x06, "None")                             \
    X(SLAVE_CPLD_REG_SFP_MOD_ABS_41_48, "SFP_MOD_ABS_41_48", 0x07, "None")                             \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_1_8, "SFP_MOD_TX_DISABLE_1_8", 0x08, "None")                   \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_9_16, "SFP_MOD_TX_DISABLE_9_16", 0x09, "None")                 \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_17_24, "SFP_MOD_TX_DISABLE_17_24", 0x0A, "None")               \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_25_32, "SFP_MOD_TX_DISABLE_25_32", 0x0B, "None")               \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_33_40, "SFP_MOD_TX_DISABLE_33_40", 0x0C, "None")               \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_DISABLE_41_48, "SFP_MOD_TX_DISABLE_41_48", 0x0D, "None")               \
    X(SLAVE_CPLD_REG_SFP_MOD_RX_LOS_1_8, "SFP_MOD_RX_LOS_1_8", 0x0E, "None")                           \
    X(SLAVE_CPLD_REG_SFP_MOD_RX_LOS_9_16, "SFP_MOD_RX_LOS_9_16", 0x0F, "None")                         \
    X(SLAVE_CPLD_REG_SFP_MOD_RX_LOS_17_24, "SFP_MOD_RX_LOS_17_24", 0x10, "None")                       \
    X(SLAVE_CPLD_REG_SFP_MOD_RX_LOS_25_32, "SFP_MOD_RX_LOS_25_32", 0x11, "None")                       \
    X(SLAVE_CPLD_REG_SFP_MOD_RX_LOS_33_40, "SFP_MOD_RX_LOS_33_40", 0x12, "None")                       \
    X(SLAVE_CPLD_REG_SFP_MOD_RX_LOS_41_48, "SFP_MOD_RX_LOS_41_48", 0x13, "None")                       \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_1_8, "SFP_MOD_TX_FAULT_1_8", 0x14, "None")                       \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_9_16, "SFP_MOD_TX_FAULT_9_16", 0x15, "None")                     \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_17_24, "SFP_MOD_TX_FAULT_17_24", 0x16, "None")                   \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_25_32, "SFP_MOD_TX_FAULT_25_32", 0x17, "None")                   \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_33_40, "SFP_MOD_TX_FAULT_33_40", 0x18, "None")                   \
    X(SLAVE_CPLD_REG_SFP_MOD_TX_FAULT_41_48, "SFP_MOD_TX_FAULT_41_48", 0x19, "None")
/* clang-format on */

HUX_ENUM_DECLARE(sys_cpld_reg, SYS_CPLD_REG_ENTRIES);
/* Several of these registers pack unrelated fields, so a whole-byte write meant for one field also
   sets its neighbours. In LED_CONTROL, for example, writing 0x04 to show the health LED solid
   amber leaves bits 0x60 clear, which turns the power LED off, and bit 0x01 clear, which lights
   the master LED green. Changing a single field calls for master_cpld_modify with masks that keep
   the other bits. */
HUX_ENUM_DECLARE(master_cpld_reg, MASTER_CPLD_REG_ENTRIES);
/* Each SFP group has to keep its six registers consecutive and in port order, because the port
   formula adds p/8 to the group's first register. Counting from 0, port 47 gives 47/8 = 5 and bit
   7, so its presence bit is in 0x02 + 5 = 0x07 and its transmit-fault bit in 0x14 + 5 = 0x19. A p
   of 48 would reach 0x08, which belongs to the transmit-disable group, so p must stay within 0 to
   47. Register 0 is a real entry here, which is why a walk of the map ends on a null name and not
   on a zero value. */
HUX_ENUM_DECLARE(slave_cpld_reg, SLAVE_CPLD_REG_ENTRIES);

/* Pairs with HUX_BEGIN_DECLS and has to follow the last declaration; the includes stay ahead of
   the pair so that it encloses only this header's own declarations. */
HUX_END_DECLS

#endif
