/*
 * FRU records of the model-A library: the fields of a fan tray's or power
 * supply's FRU EEPROM (vexa/fru.h has the functions). Text fields hold
 * NUL-terminated text; date_code, mfg_test and fab hold raw bytes.
 */
#ifndef X86_64_TARN_M71_Q5_FRU_H
#define X86_64_TARN_M71_Q5_FRU_H

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#include "vexa/fru.h"

HUX_BEGIN_DECLS

/* Room of part_number: the fixed layout's 10 characters fit, and a TlvInfo
 * part number is kept up to 63 characters. */
#define X86_64_TARN_M71_Q5_FRU_PART_NUMBER_SIZE 64

struct fru_mfg_info {
    char serial[32]; /* fixed layout: bytes 70..89 */
    char country[3];
    char vendor_pn[7];
    char mfg_id[6];
    uint8_t date_code[3];
    char ppid_rev[4];
    char service_tag[8];
    char part_number[X86_64_TARN_M71_Q5_FRU_PART_NUMBER_SIZE];
    char part_number_rev[4];
    uint8_t mfg_test[2];
};

struct fru_fan_info {
    fru_mfg_info mfg;
    int32_t num_fans;
    int32_t fan_type; /* 1 or 2 from TlvInfo, any byte from the fixed layout */
    uint8_t fab[2];
};

struct fru_psu_info {
    fru_mfg_info mfg;
    int32_t psu_type; /* 1..4 in the field; 1 or 2 from TlvInfo */
    uint8_t fab[2];
};

static_assert(offsetof(fru_mfg_info, country) == 32, "fru_mfg_info.country");
static_assert(offsetof(fru_mfg_info, date_code) == 48, "fru_mfg_info.date_code");
static_assert(offsetof(fru_mfg_info, part_number) == 63, "fru_mfg_info.part_number");
static_assert(offsetof(fru_mfg_info, part_number_rev) == 127, "fru_mfg_info.part_number_rev");
static_assert(offsetof(fru_mfg_info, mfg_test) == 131, "fru_mfg_info.mfg_test");
static_assert(sizeof(fru_mfg_info) == 133, "fru_mfg_info size");
static_assert(offsetof(fru_fan_info, num_fans) == 136, "fru_fan_info.num_fans");
static_assert(offsetof(fru_fan_info, fan_type) == 140, "fru_fan_info.fan_type");
static_assert(offsetof(fru_fan_info, fab) == 144, "fru_fan_info.fab");
static_assert(sizeof(fru_fan_info) == 148, "fru_fan_info size");
static_assert(offsetof(fru_psu_info, psu_type) == 136, "fru_psu_info.psu_type");
static_assert(offsetof(fru_psu_info, fab) == 140, "fru_psu_info.fab");
static_assert(sizeof(fru_psu_info) == 144, "fru_psu_info size");

HUX_END_DECLS

#endif
