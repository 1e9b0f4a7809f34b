/*
 * FRU records of the model-A library (tarn/fru_records.h; vexa/fru.h has
 * the functions). The part number holds the fixed layout's 10 characters
 * and a TlvInfo part number up to 63 characters.
 */
#ifndef X86_64_TARN_M71_Q5_FRU_H
#define X86_64_TARN_M71_Q5_FRU_H

#include <assert.h>
#include <stddef.h>

/* Room of part_number. */
#define X86_64_TARN_M71_Q5_FRU_PART_NUMBER_SIZE 64
#define TARN_FRU_PART_NUMBER_SIZE X86_64_TARN_M71_Q5_FRU_PART_NUMBER_SIZE

#include "tarn/fru_records.h"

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

#endif
