/*
 * Records exchanged between the platform-management core and a platform
 * driver library. The core owns each record and passes its address; the
 * driver fills it. Offsets and sizes are part of the interface and are
 * checked below.
 */
#ifndef VEXA_RECORDS_H
#define VEXA_RECORDS_H

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

/* Object identifier: type in bits 24-31, object number (from 1) in bits 0-23. */
typedef uint32_t oid;

#define OID_TYPE_THERMAL 2u
#define OID_TYPE_FAN 3u
#define OID_TYPE_PSU 4u
#define OID_TYPE_LED 5u

#define OID_TYPE_SHIFT 24
#define OID_NUMBER_MASK 0x00FFFFFFu
#define OID_MAKE(type, number)                                                                     \
    ((oid)(((uint32_t)(type) << OID_TYPE_SHIFT) | ((uint32_t)(number)&OID_NUMBER_MASK)))
#define OID_TYPE_GET(id) ((uint32_t)(id) >> OID_TYPE_SHIFT)
#define OID_NUMBER_GET(id) ((uint32_t)(id)&OID_NUMBER_MASK)

#define OID_DESCRIPTION_SIZE 128
#define OID_CHILDREN_MAX 32
#define FRU_TEXT_SIZE 64

typedef struct oid_header {
    oid id;
    char description[OID_DESCRIPTION_SIZE];
    oid parent;
    oid children[OID_CHILDREN_MAX];
} oid_header;

/* Status bits, the same in every record's status word. */
#define STATUS_PRESENT 0x1u
#define STATUS_FAILED 0x2u
#define FAN_STATUS_TYPE_2 0x4u
#define FAN_STATUS_TYPE_1 0x8u

typedef struct thermal_info_record {
    oid_header hdr;
    uint32_t status;
    uint32_t caps;
    int32_t temperature; /* millidegrees Celsius */
    int32_t threshold_1; /* lowest threshold */
    int32_t threshold_2;
    int32_t threshold_3; /* highest threshold */
} thermal_info_record;

#define THERMAL_CAPS_ALL 0xFu

/* Fan capability bits. */
#define FAN_CAPS_TYPE_2 0x1u
#define FAN_CAPS_TYPE_1 0x2u
#define FAN_CAPS_RPM (0x04u | 0x10u)
#define FAN_CAPS_PERCENTAGE 0x20u

typedef struct fan_info_record {
    oid_header hdr;
    uint32_t status;
    uint32_t caps;
    int32_t rpm;
    int32_t percentage;
    int32_t fan_word; /* owned by the core; drivers leave it 0 */
    char model[FRU_TEXT_SIZE];
    char serial[FRU_TEXT_SIZE];
} fan_info_record;

/* Power-supply capability bits. */
#define PSU_CAPS_KIND_A 0x1u /* FRU type 1 or 2 */
#define PSU_CAPS_KIND_B 0x4u /* FRU type 3 or 4 */

#define PSU_WORDS 6

typedef struct psu_info_record {
    oid_header hdr;
    char model[FRU_TEXT_SIZE];
    char serial[FRU_TEXT_SIZE];
    uint32_t status;
    uint32_t caps;
    int32_t psu_words[PSU_WORDS]; /* owned by the core; drivers leave them 0 */
} psu_info_record;

typedef struct led_info_record {
    oid_header hdr;
    uint32_t status;
    uint32_t caps; /* bit m set for every mode m the LED can show */
    uint32_t mode;
    int32_t led_word; /* owned by the core; drivers leave it 0 */
} led_info_record;

/* LED modes. */
enum led_mode {
    LED_MODE_OFF = 0,
    LED_MODE_YELLOW = 14,
    LED_MODE_YELLOW_BLINKING = 15,
    LED_MODE_GREEN = 16,
    LED_MODE_GREEN_BLINKING = 17,
    LED_MODE_BLUE = 18,
    LED_MODE_BLUE_BLINKING = 19
};

#define LED_MODE_CAP(mode) (1u << (mode))

static_assert(sizeof(oid) == 4, "oid is 32 bits");
static_assert(sizeof(oid_header) == 264, "oid_header size");
static_assert(offsetof(oid_header, id) == 0, "oid_header.id");
static_assert(offsetof(oid_header, description) == 4, "oid_header.description");
static_assert(offsetof(oid_header, parent) == 132, "oid_header.parent");
static_assert(offsetof(oid_header, children) == 136, "oid_header.children");

static_assert(sizeof(thermal_info_record) == 288, "thermal_info_record size");
static_assert(offsetof(thermal_info_record, status) == 264, "thermal status");
static_assert(offsetof(thermal_info_record, caps) == 268, "thermal caps");
static_assert(offsetof(thermal_info_record, temperature) == 272, "thermal temperature");
static_assert(offsetof(thermal_info_record, threshold_1) == 276, "thermal threshold_1");
static_assert(offsetof(thermal_info_record, threshold_2) == 280, "thermal threshold_2");
static_assert(offsetof(thermal_info_record, threshold_3) == 284, "thermal threshold_3");

static_assert(sizeof(fan_info_record) == 412, "fan_info_record size");
static_assert(offsetof(fan_info_record, status) == 264, "fan status");
static_assert(offsetof(fan_info_record, caps) == 268, "fan caps");
static_assert(offsetof(fan_info_record, rpm) == 272, "fan rpm");
static_assert(offsetof(fan_info_record, percentage) == 276, "fan percentage");
static_assert(offsetof(fan_info_record, fan_word) == 280, "fan fan_word");
static_assert(offsetof(fan_info_record, model) == 284, "fan model");
static_assert(offsetof(fan_info_record, serial) == 348, "fan serial");

static_assert(sizeof(psu_info_record) == 424, "psu_info_record size");
static_assert(offsetof(psu_info_record, model) == 264, "psu model");
static_assert(offsetof(psu_info_record, serial) == 328, "psu serial");
static_assert(offsetof(psu_info_record, status) == 392, "psu status");
static_assert(offsetof(psu_info_record, caps) == 396, "psu caps");
static_assert(offsetof(psu_info_record, psu_words) == 400, "psu psu_words");

static_assert(sizeof(led_info_record) == 280, "led_info_record size");
static_assert(offsetof(led_info_record, status) == 264, "led status");
static_assert(offsetof(led_info_record, caps) == 268, "led caps");
static_assert(offsetof(led_info_record, mode) == 272, "led mode");
static_assert(offsetof(led_info_record, led_word) == 276, "led led_word");

#endif
