/*
 * Entry tables of the master-CPLD bit-field enumerations that every tarn
 * switch model shares (X-macro rows for HUX_ENUM_DECLARE and
 * HUX_ENUM_DEFINE, see hux/enum.h); each model's <model>/cpld_fields.h
 * declares the enumerations from these rows beside its own.
 *
 * Values are the field's bits in place (not shifted down); where two
 * members share a value, the first is the one <enum>_name gives. Despite
 * their names, the fan-tray bits read 1 while the tray is absent.
 */
#ifndef TARN_CPLD_FIELDS_H
#define TARN_CPLD_FIELDS_H

/* clang-format off */
/* LED control register (0x07), mask 0x18: LED "LOCATE". */
#define MASTER_LOCATE_LED_STATE_ENTRIES(X)                                                         \
    X(MASTER_LOCATE_LED_STATE_OFF, "OFF", 0x00, "None")                                            \
    X(MASTER_LOCATE_LED_STATE_BLINKING_BLUE, "BLINKING_BLUE", 0x08, "None")                        \
    X(MASTER_LOCATE_LED_STATE_SOLID_BLUE, "SOLID_BLUE", 0x10, "None")                              \
    X(MASTER_LOCATE_LED_STATE_MASK, "MASK", 0x18, "None")

/* FAN_STATUS_1 (0x08), mask 0x03: LED "FAN0". */
#define MASTER_FAN0_LED_STATE_ENTRIES(X)                                                           \
    X(MASTER_FAN0_LED_STATE_OFF, "OFF", 0x00, "None")                                              \
    X(MASTER_FAN0_LED_STATE_SOLID_GREEN, "SOLID_GREEN", 0x01, "None")                              \
    X(MASTER_FAN0_LED_STATE_SOLID_YELLOW, "SOLID_YELLOW", 0x02, "None")                            \
    X(MASTER_FAN0_LED_STATE_MASK, "MASK", 0x03, "None")

/* FAN_STATUS_1 (0x08), mask 0x0C: LED "FAN1". */
#define MASTER_FAN1_LED_STATE_ENTRIES(X)                                                           \
    X(MASTER_FAN1_LED_STATE_OFF, "OFF", 0x00, "None")                                              \
    X(MASTER_FAN1_LED_STATE_SOLID_GREEN, "SOLID_GREEN", 0x04, "None")                              \
    X(MASTER_FAN1_LED_STATE_SOLID_YELLOW, "SOLID_YELLOW", 0x08, "None")                            \
    X(MASTER_FAN1_LED_STATE_MASK, "MASK", 0x0C, "None")

/* FAN_STATUS_1 (0x08), mask 0x30: LED "FAN2". */
#define MASTER_FAN2_LED_STATE_ENTRIES(X)                                                           \
    X(MASTER_FAN2_LED_STATE_OFF, "OFF", 0x00, "None")                                              \
    X(MASTER_FAN2_LED_STATE_SOLID_GREEN, "SOLID_GREEN", 0x10, "None")                              \
    X(MASTER_FAN2_LED_STATE_SOLID_YELLOW, "SOLID_YELLOW", 0x20, "None")                            \
    X(MASTER_FAN2_LED_STATE_MASK, "MASK", 0x30, "None")

/* FAN_STATUS_1 (0x08): presence of fan trays 1 and 0 (set: absent). */
#define MASTER_FAN_STATUS_1_ENTRIES(X)                                                             \
    X(MASTER_FAN_STATUS_1_FAN_TRAY1_PRESENT, "FAN_TRAY1_PRESENT", 0x80, "None")                    \
    X(MASTER_FAN_STATUS_1_FAN_TRAY0_PRESENT, "FAN_TRAY0_PRESENT", 0x40, "None")

/* FAN_STATUS_2 (0x09), mask 0x18: LED "FAN". */
#define MASTER_FAN_LED_STATE_ENTRIES(X)                                                            \
    X(MASTER_FAN_LED_STATE_OFF, "OFF", 0x00, "None")                                               \
    X(MASTER_FAN_LED_STATE_SOLID_YELLOW, "SOLID_YELLOW", 0x08, "None")                             \
    X(MASTER_FAN_LED_STATE_SOLID_GREEN, "SOLID_GREEN", 0x10, "None")                               \
    X(MASTER_FAN_LED_STATE_BLINKING_YELLOW, "BLINKING_YELLOW", 0x18, "None")                       \
    X(MASTER_FAN_LED_STATE_MASK, "MASK", 0x18, "None")

/* FAN_STATUS_2 (0x09): presence of fan tray 2 (set: absent). */
#define MASTER_FAN_STATUS_2_ENTRIES(X)                                                             \
    X(MASTER_FAN_STATUS_2_FAN_TRAY2_PRESENT, "FAN_TRAY2_PRESENT", 0x01, "None")

/* STACK_LED_CONTROL, one bit each. */
#define MASTER_STACK_LED_STATE_ENTRIES(X)                                                          \
    X(MASTER_STACK_LED_STATE_BLINKING, "BLINKING", 0x40, "None")                                   \
    X(MASTER_STACK_LED_STATE_ON, "ON", 0x20, "None")                                               \
    X(MASTER_STACK_LED_STATE_DOT, "DOT", 0x10, "None")
/* clang-format on */

#endif
