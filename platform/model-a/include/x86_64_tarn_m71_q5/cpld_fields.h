/*
 * Bit fields of model A's master-CPLD registers, each an enumeration with
 * its exported family. Values are the field's bits in place (not shifted
 * down); where two members share a value, the first is the one _name
 * gives. The fan-tray, fan-LED, locate-LED and stack-LED fields are those
 * every tarn model shares (tarn/cpld_fields.h); the master, health and
 * power LEDs and the power-supply status are model A's own. A power
 * supply's _PS bit reads 1 when it is absent and its _PG bit when its power
 * is not good. The master LED is lit green when its bit is clear.
 */
#ifndef X86_64_TARN_M71_Q5_CPLD_FIELDS_H
#define X86_64_TARN_M71_Q5_CPLD_FIELDS_H

#include "hux/enum.h"
#include "tarn/cpld_fields.h"

HUX_BEGIN_DECLS

/* clang-format off */
/* LED_CONTROL (0x07), mask 0x01: LED "MASTER". */
#define MASTER_MASTER_LED_STATE_ENTRIES(X)                                                         \
    X(MASTER_MASTER_LED_STATE_SOLID_GREEN, "SOLID_GREEN", 0x00, "None")                            \
    X(MASTER_MASTER_LED_STATE_OFF, "OFF", 0x01, "None")                                            \
    X(MASTER_MASTER_LED_STATE_MASK, "MASK", 0x01, "None")

/* LED_CONTROL (0x07), mask 0x06: LED "HEALTH". */
#define MASTER_HEALTH_LED_STATE_ENTRIES(X)                                                         \
    X(MASTER_HEALTH_LED_STATE_BLINKING_GREEN, "BLINKING_GREEN", 0x00, "None")                      \
    X(MASTER_HEALTH_LED_STATE_SOLID_GREEN, "SOLID_GREEN", 0x02, "None")                            \
    X(MASTER_HEALTH_LED_STATE_SOLID_AMBER, "SOLID_AMBER", 0x04, "None")                            \
    X(MASTER_HEALTH_LED_STATE_BLINKING_AMBER, "BLINKING_AMBER", 0x06, "None")                      \
    X(MASTER_HEALTH_LED_STATE_MASK, "MASK", 0x06, "None")

/* LED_CONTROL (0x07), mask 0x60: LED "POWER". */
#define MASTER_POWER_LED_STATE_ENTRIES(X)                                                          \
    X(MASTER_POWER_LED_STATE_OFF, "OFF", 0x00, "None")                                             \
    X(MASTER_POWER_LED_STATE_SOLID_AMBER, "SOLID_AMBER", 0x20, "None")                             \
    X(MASTER_POWER_LED_STATE_BLINKING_AMBER, "BLINKING_AMBER", 0x40, "None")                       \
    X(MASTER_POWER_LED_STATE_SOLID_GREEN, "SOLID_GREEN", 0x60, "None")                             \
    X(MASTER_POWER_LED_STATE_MASK, "MASK", 0x60, "None")

/* POWER_SUPPLY_STATUS (0x03), one bit each: supply 1 in the upper four
 * bits, supply 2 in the lower four. */
#define MASTER_POWER_SUPPLY_STATUS_ENTRIES(X)                                                      \
    X(MASTER_POWER_SUPPLY_STATUS_PS1_PS, "PS1_PS", 0x80, "None")                                   \
    X(MASTER_POWER_SUPPLY_STATUS_PS1_PG, "PS1_PG", 0x40, "None")                                   \
    X(MASTER_POWER_SUPPLY_STATUS_PS1_INT, "PS1_INT", 0x20, "None")                                 \
    X(MASTER_POWER_SUPPLY_STATUS_PS1_ON, "PS1_ON", 0x10, "None")                                   \
    X(MASTER_POWER_SUPPLY_STATUS_PS2_PS, "PS2_PS", 0x08, "None")                                   \
    X(MASTER_POWER_SUPPLY_STATUS_PS2_PG, "PS2_PG", 0x04, "None")                                   \
    X(MASTER_POWER_SUPPLY_STATUS_PS2_INT, "PS2_INT", 0x02, "None")                                 \
    X(MASTER_POWER_SUPPLY_STATUS_PS2_ON, "PS2_ON", 0x01, "None")
/* clang-format on */

HUX_ENUM_DECLARE(master_master_led_state, MASTER_MASTER_LED_STATE_ENTRIES);
HUX_ENUM_DECLARE(master_health_led_state, MASTER_HEALTH_LED_STATE_ENTRIES);
HUX_ENUM_DECLARE(master_locate_led_state, MASTER_LOCATE_LED_STATE_ENTRIES);
HUX_ENUM_DECLARE(master_power_led_state, MASTER_POWER_LED_STATE_ENTRIES);
HUX_ENUM_DECLARE(master_fan0_led_state, MASTER_FAN0_LED_STATE_ENTRIES);
HUX_ENUM_DECLARE(master_fan1_led_state, MASTER_FAN1_LED_STATE_ENTRIES);
HUX_ENUM_DECLARE(master_fan2_led_state, MASTER_FAN2_LED_STATE_ENTRIES);
HUX_ENUM_DECLARE(master_fan_status_1, MASTER_FAN_STATUS_1_ENTRIES);
HUX_ENUM_DECLARE(master_fan_led_state, MASTER_FAN_LED_STATE_ENTRIES);
HUX_ENUM_DECLARE(master_fan_status_2, MASTER_FAN_STATUS_2_ENTRIES);
HUX_ENUM_DECLARE(master_power_supply_status, MASTER_POWER_SUPPLY_STATUS_ENTRIES);
HUX_ENUM_DECLARE(master_stack_led_state, MASTER_STACK_LED_STATE_ENTRIES);

HUX_END_DECLS

#endif
