/*
 * FRU records of the model-B library (tarn/fru_records.h; vexa/fru.h has
 * the functions). The part number holds 10 characters: the fixed layout's
 * whole field, and the first 10 characters of a TlvInfo part number (a
 * TlvInfo serial number is cut to 10 characters as well).
 */
#ifndef X86_64_TARN_M73_Q6_FRU_H
#define X86_64_TARN_M73_Q6_FRU_H

#include <assert.h>
#include <stddef.h>

/* Room of part_number: 10 characters and the terminator. */
#define X86_64_TARN_M73_Q6_FRU_PART_NUMBER_SIZE 11
#define TARN_FRU_PART_NUMBER_SIZE X86_64_TARN_M73_Q6_FRU_PART_NUMBER_SIZE

#include "tarn/fru_records.h"

static_assert(offsetof(fru_mfg_info, country) == 32, "fru_mfg_info.country");
static_assert(offsetof(fru_mfg_info, date_code) == 48, "fru_mfg_info.date_code");
static_assert(offsetof(fru_mfg_info, part_number) == 63, "fru_mfg_info.part_number");
static_assert(offsetof(fru_mfg_info, part_number_rev) == 74, "fru_mfg_info.part_number_rev");
static_assert(offsetof(fru_mfg_info, mfg_test) == 78, "fru_mfg_info.mfg_test");
static_assert(sizeof(fru_mfg_info) == 80, "fru_mfg_info size");
static_assert(offsetof(fru_fan_info, num_fans) == 80, "fru_fan_info.num_fans");
static_assert(offsetof(fru_fan_info, fan_type) == 84, "fru_fan_info.fan_type");
static_assert(offsetof(fru_fan_info, fab) == 88, "fru_fan_info.fab");
static_assert(sizeof(fru_fan_info) == 92, "fru_fan_info size");
static_assert(offsetof(fru_psu_info, psu_type) == 80, "fru_psu_info.psu_type");
static_assert(offsetof(fru_psu_info, fab) == 84, "fru_psu_info.fab");
static_assert(sizeof(fru_psu_info) == 88, "fru_psu_info size");

#endif
