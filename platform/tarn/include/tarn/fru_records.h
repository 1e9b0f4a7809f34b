/*
 * The FRU records of every tarn switch model: the fields of a fan tray's or
 * power supply's FRU EEPROM (vexa/fru.h has the functions). Text fields
 * hold NUL-terminated text; date_code, mfg_test and fab hold raw bytes.
 *
 * The models differ only in the room of part_number: a model's fru.h
 * defines TARN_FRU_PART_NUMBER_SIZE, includes this header and checks the
 * layout that results. The fixed layout's 10 part-number characters fit
 * every model's record.
 */
#ifndef TARN_FRU_RECORDS_H
#define TARN_FRU_RECORDS_H

#include <stdint.h>

#include "vexa/fru.h"

#ifndef TARN_FRU_PART_NUMBER_SIZE
#error "the model's fru.h defines TARN_FRU_PART_NUMBER_SIZE"
#endif

HUX_BEGIN_DECLS

struct fru_mfg_info {
    char serial[32]; /* fixed layout: bytes 70..89 */
    char country[3];
    char vendor_pn[7];
    char mfg_id[6];
    uint8_t date_code[3];
    char ppid_rev[4];
    char service_tag[8];
    char part_number[TARN_FRU_PART_NUMBER_SIZE];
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

HUX_END_DECLS

#endif
