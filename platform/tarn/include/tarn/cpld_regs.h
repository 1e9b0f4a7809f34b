/*
 * Entry tables of the CPLD register enumerations that every tarn switch
 * model shares (X-macro rows for HUX_ENUM_DECLARE and HUX_ENUM_DEFINE, see
 * hux/enum.h). Each model's <model>/cpld_regs.h declares the enumeration
 * from these rows; the master and slave CPLDs differ between the models and
 * have their tables there.
 */
#ifndef TARN_CPLD_REGS_H
#define TARN_CPLD_REGS_H

/* clang-format off */
/* System CPLD (address 0x31 on the model's CPLD bus). */
#define SYS_CPLD_REG_ENTRIES(X)                                                       \
    X(SYS_CPLD_REG_BOARD_REVISION, "BOARD_REVISION", 0x00, "None")                    \
    X(SYS_CPLD_REG_SOFTWARE_RESET, "SOFTWARE_RESET", 0x01, "None")                    \
    X(SYS_CPLD_REG_POWER_ENABLE_1, "POWER_ENABLE_1", 0x02, "None")                    \
    X(SYS_CPLD_REG_POWER_ENABLE_2, "POWER_ENABLE_2", 0x03, "None")                    \
    X(SYS_CPLD_REG_POWER_STATUS_1, "POWER_STATUS_1", 0x04, "None")                    \
    X(SYS_CPLD_REG_POWER_STATUS_2, "POWER_STATUS_2", 0x05, "None")                    \
    X(SYS_CPLD_REG_THERMAL_SENSOR, "THERMAL_SENSOR", 0x06, "None")
/* clang-format on */

#endif
