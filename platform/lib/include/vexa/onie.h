/*
 * ONIE "TlvInfo" EEPROM images: an 11-byte header ("TlvInfo", version 1,
 * big-endian length L of the TLV area), then type-length-value records
 * closed by a CRC-32 record. Decoding into an onie_info_record, release,
 * display as indented text and as JSON, and the CRC-32 itself.
 */
#ifndef VEXA_ONIE_H
#define VEXA_ONIE_H

#include <stdint.h>

#include "hux/api.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

#define ONIE_HEADER_SIZE 11
#define ONIE_TLV_AREA_MAX 2037 /* 2048 minus the header */
#define ONIE_VENDOR_EXTENSION_SIZE 256

/* Record types. */
#define ONIE_TLV_PRODUCT_NAME 0x21
#define ONIE_TLV_PART_NUMBER 0x22
#define ONIE_TLV_SERIAL_NUMBER 0x23
#define ONIE_TLV_MAC_BASE 0x24
#define ONIE_TLV_MANUFACTURE_DATE 0x25
#define ONIE_TLV_DEVICE_VERSION 0x26
#define ONIE_TLV_LABEL_REVISION 0x27
#define ONIE_TLV_PLATFORM_NAME 0x28
#define ONIE_TLV_ONIE_VERSION 0x29
#define ONIE_TLV_MAC_SIZE 0x2A
#define ONIE_TLV_MANUFACTURER 0x2B
#define ONIE_TLV_COUNTRY_CODE 0x2C
#define ONIE_TLV_VENDOR 0x2D
#define ONIE_TLV_DIAG_VERSION 0x2E
#define ONIE_TLV_SERVICE_TAG 0x2F
#define ONIE_TLV_VENDOR_EXTENSION 0xFD
#define ONIE_TLV_CRC_32 0xFE

/* Links of a circular doubly linked list; an empty list's head points to
 * itself. */
typedef struct onie_list_links {
    struct onie_list_links *prev;
    struct onie_list_links *next;
} onie_list_links;

/* One vendor-extension record: its value bytes followed by zero bytes. */
typedef struct onie_vendor_extension {
    onie_list_links links;
    uint8_t data[ONIE_VENDOR_EXTENSION_SIZE];
    int32_t size;
} onie_vendor_extension;

/* A decoded image. The caller owns the record, the decoder what its fields
 * point to (released with vexa_onie_info_free). */
typedef struct onie_info_record {
    char *product_name;
    char *part_number;
    char *serial_number;
    uint8_t mac[6];
    char *manufacture_date;
    uint8_t device_version;
    char *label_revision;
    char *platform_name;
    char *onie_version;
    uint16_t mac_range;
    char *manufacturer;
    char *country_code;
    char *vendor;
    char *diag_version;
    char *service_tag;
    uint32_t crc;
    onie_list_links vendor_extensions;
    char *header_id;
    uint8_t header_version;
    uint8_t header_length; /* low 8 bits of L */
} onie_info_record;

/* Decodes an image of len bytes (0: length not known). ST_OK or ST_FAILED. */
HUX_API int vexa_onie_decode(onie_info_record *info, const uint8_t *data, uint32_t len);
/* Decodes the image held by a file. ST_OK or ST_FAILED; a file that is not
 * a regular file, or is larger than the largest image (header and
 * ONIE_TLV_AREA_MAX bytes), is refused with a message and not read. */
HUX_API int vexa_onie_decode_file(onie_info_record *info, const char *path);
/* Frees what the record's fields point to; a null record is ignored. */
HUX_API void vexa_onie_info_free(onie_info_record *info);
HUX_API void vexa_onie_show(const onie_info_record *info, hux_pvs *pvs);
HUX_API void vexa_onie_show_json(const onie_info_record *info, hux_pvs *pvs);

/* CRC-32 of ISO-HDLC / IEEE 802.3; a previous result as start value
 * continues the CRC over further bytes. */
HUX_API uint32_t vexa_crc32(uint32_t start, const void *data, uint32_t count);

HUX_END_DECLS

#endif
