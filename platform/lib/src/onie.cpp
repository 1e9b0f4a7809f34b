// Decoding of ONIE TlvInfo EEPROM images into onie_info_record.
//
// Reads never leave the image: with a known length the header's TLV area
// must lie inside the given bytes, and every record, value included, must
// lie inside the TLV area. With length 0 the caller vouches for 11 + L bytes.
#include "vexa/onie.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hux/memory.h"
#include "vexa/internal/unique_fd.hpp"
#include "vexa/status.h"
#include "vexalib_log.hpp"

namespace
{

// Turns a TlvInfo image, from memory or from a file, into a record of strings, numbers and a list
// of vendor extensions. The file entry point reads the whole image into a buffer and hands it to
// vexa_onie_decode, which checks the header, the area length and the checksum before it walks the
// records one by one. The strings and list nodes are allocated along the way and belong to the
// record, also when decoding fails halfway, so vexa_onie_info_free must follow in either case.
constexpr char tlvinfo_id[] = "TlvInfo";
constexpr uint8_t tlvinfo_version = 1;
constexpr uint32_t tlv_header_size = 2; // type and length
constexpr uint32_t crc_record_size = tlv_header_size + 4;
// The header and the largest TLV area an image may carry.
constexpr int max_image_size = ONIE_HEADER_SIZE + ONIE_TLV_AREA_MAX;

constexpr uint32_t be16(const uint8_t *p)
{
    return (uint32_t{p[0]} << 8) | p[1];
}
constexpr uint32_t be32(const uint8_t *p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The list is circular and the head is part of the ring: an empty list is a head linked to itself,
// so insertion needs no null checks.
void list_init(onie_list_links *head)
{
    head->prev = head->next = head;
}

void list_insert_before(onie_list_links *node, onie_list_links *before)
{
    // before->prev is still needed to reach the old neighbour, so it is overwritten last.
    node->prev = before->prev;
    node->next = before;
    before->prev->next = node;
    before->prev = node;
}

// Appends at the tail.
void list_push(onie_list_links *head, onie_list_links *node)
{
    // In a ring the place before the head is the tail, so vendor extensions keep the order they
    // have in the image.
    list_insert_before(node, head);
}

bool is_valid_tlvinfo_header__(const uint8_t *data)
{
    // The comparison includes the terminating zero of the identifier, eight bytes in all. The
    // later hux_strdup of the image start relies on that zero to stop inside the header.
    return std::memcmp(data, tlvinfo_id, sizeof(tlvinfo_id)) == 0 && data[8] == tlvinfo_version &&
           be16(data + 9) <= ONIE_TLV_AREA_MAX;
}

// Refuses the two values that zeroed and erased memory read as.
bool is_valid_tlv__(uint8_t type)
{
    return type != 0x00 && type != 0xFF;
}

// 0: CRC matches; 1: no proper CRC record (decoding goes on); -1: mismatch.
int checksum_validate__(const uint8_t *data, uint32_t tlv_len)
{
    // A shorter area cannot hold the six-byte CRC record, and rec would point back into the
    // header.
    if (tlv_len < crc_record_size) {
        VEXALIB_ERROR("ONIE CRC TLV is invalid.");
        return 1;
    }
    // The CRC record has to be the last one. With an 11-byte header and a 20-byte area it starts
    // at offset 25.
    const uint8_t *rec = data + ONIE_HEADER_SIZE + tlv_len - crc_record_size;
    if (rec[0] != ONIE_TLV_CRC_32 || rec[1] != 4) {
        VEXALIB_ERROR("ONIE CRC TLV is invalid.");
        return 1;
    }
    uint32_t stored = be32(rec + tlv_header_size);
    // The checksum covers everything up to the stored value, including the CRC record's own type
    // and length. For a 20-byte area that is 27 bytes, offsets 0 to 26.
    uint32_t computed = vexa_crc32(0, data, ONIE_HEADER_SIZE + tlv_len - 4);
    if (stored != computed) {
        VEXALIB_ERROR("ONIE data crc error: expected 0x%.8x calculated 0x%.8x", stored, computed);
        return -1;
    }
    return 0;
}

void set_string(char **field, const uint8_t *value, uint8_t n)
{
    // A type that occurs twice in the image replaces the earlier string, so the old one is
    // released first.
    hux_free(*field);
    // Values in the image carry no terminator, hence the extra byte; a value of length 0 becomes
    // an empty string.
    auto *s = static_cast<char *>(hux_zmalloc(size_t{n} + 1));
    std::memcpy(s, value, n);
    *field = s;
}

// Field of the record that a string-valued type fills; null for other types.
char **string_field(onie_info_record *info, uint8_t type)
{
    switch (type) {
    case ONIE_TLV_PRODUCT_NAME:
        return &info->product_name;
    case ONIE_TLV_PART_NUMBER:
        return &info->part_number;
    case ONIE_TLV_SERIAL_NUMBER:
        return &info->serial_number;
    case ONIE_TLV_MANUFACTURE_DATE:
        return &info->manufacture_date;
    case ONIE_TLV_LABEL_REVISION:
        return &info->label_revision;
    case ONIE_TLV_PLATFORM_NAME:
        return &info->platform_name;
    case ONIE_TLV_ONIE_VERSION:
        return &info->onie_version;
    case ONIE_TLV_MANUFACTURER:
        return &info->manufacturer;
    case ONIE_TLV_COUNTRY_CODE:
        return &info->country_code;
    case ONIE_TLV_VENDOR:
        return &info->vendor;
    case ONIE_TLV_DIAG_VERSION:
        return &info->diag_version;
    case ONIE_TLV_SERVICE_TAG:
        return &info->service_tag;
    default:
        return nullptr;
    }
}

// Bytes a fixed-size decoding reads from the value, whatever its length says.
uint32_t fixed_size(uint8_t type)
{
    switch (type) {
    case ONIE_TLV_MAC_BASE:
        return 6;
    case ONIE_TLV_DEVICE_VERSION:
        return 1;
    case ONIE_TLV_MAC_SIZE:
        return 2;
    case ONIE_TLV_CRC_32:
        return 4;
    // Zero leaves the bounds check in decode_tlv__ to the record's own length.
    default:
        return 0;
    }
}

// Decodes the record at offset; area_end is the end of the TLV area.
// ST_OK, or ST_FAILED when the record runs past the area.
int decode_tlv__(onie_info_record *info, const uint8_t *data, uint32_t offset, uint32_t area_end)
{
    const uint8_t type = data[offset];
    const uint8_t n = data[offset + 1];
    const uint8_t *value = data + offset + tlv_header_size;
    const uint32_t value_at = offset + tlv_header_size;
    // The larger of the two sizes must fit. A MAC base record that claims 2 bytes still has 6 read
    // from it, while a 12-byte string needs all 12.
    const uint32_t reads = fixed_size(type) > n ? fixed_size(type) : n;
    if (value_at + reads > area_end) {
        VEXALIB_ERROR("ONIE data TLV field starting at offset %d runs past the end of the TLV "
                      "area.",
                      static_cast<int>(offset));
        return ST_FAILED;
    }

    if (char **field = string_field(info, type)) {
        set_string(field, value, n);
        return ST_OK;
    }
    switch (type) {
    case ONIE_TLV_MAC_BASE:
        // The bounds check above relied on fixed_size, so mac must not grow beyond the size given
        // there.
        std::memcpy(info->mac, value, sizeof(info->mac));
        break;
    case ONIE_TLV_DEVICE_VERSION:
        info->device_version = value[0];
        break;
    case ONIE_TLV_MAC_SIZE:
        info->mac_range = static_cast<uint16_t>(be16(value));
        break;
    case ONIE_TLV_CRC_32:
        info->crc = be32(value);
        break;
    case ONIE_TLV_VENDOR_EXTENSION: {
        auto *ext =
            static_cast<onie_vendor_extension *>(hux_zmalloc(sizeof(onie_vendor_extension)));
        std::memcpy(ext->data, value, n);
        ext->size = n;
        // The list owns the node from here on; vexa_onie_info_free releases it.
        list_push(&info->vendor_extensions, &ext->links);
        break;
    }
    default:
        // An unknown type is not an error: the caller steps over it by its length.
        VEXALIB_WARN("ONIE data contains an unrecognized TLV code: 0x%.2x (ignored)", type);
        break;
    }
    return ST_OK;
}

// vexa_onie_info_free passes link pointers straight to hux_free, which works only while they equal
// the address of the allocated node.
static_assert(offsetof(onie_vendor_extension, links) == 0, "the list links start each node");

} // namespace

extern "C" {

// Overwrites info without releasing what it held, so a record that was decoded before must first
// go through vexa_onie_info_free.
HUX_API int vexa_onie_decode(onie_info_record *info, const uint8_t *data, uint32_t len)
{
    if (info == nullptr || data == nullptr || (len >= 1 && len < ONIE_HEADER_SIZE))
        return ST_FAILED;

    *info = onie_info_record{};
    // Done before the first check of the image, so that the record can be freed after any later
    // failure.
    list_init(&info->vendor_extensions);

    if (!is_valid_tlvinfo_header__(data)) {
        VEXALIB_ERROR("ONIE data is not in TlvInfo format.");
        return ST_FAILED;
    }
    const uint32_t tlv_len = be16(data + 9);
    const uint32_t area_end = ONIE_HEADER_SIZE + tlv_len;
    info->header_id = hux_strdup(reinterpret_cast<const char *>(data));
    info->header_version = data[8];
    info->header_length = static_cast<uint8_t>(tlv_len & 0xFF);

    if (len != 0 && area_end > len) {
        VEXALIB_ERROR("ONIE data TLV area of %u bytes runs past the end of the %u-byte image.",
                      tlv_len, len);
        return ST_FAILED;
    }

    // Only a mismatch stops the decoding; a missing CRC record returns 1 and passes.
    if (checksum_validate__(data, tlv_len) < 0)
        return ST_FAILED;

    uint32_t offset = ONIE_HEADER_SIZE;
    // An empty area skips the loop and still succeeds. The type byte at offset is inside the area
    // by the loop condition, but the length byte is not until the second check has passed.
    while (offset < area_end) {
        if (!is_valid_tlv__(data[offset])) {
            VEXALIB_ERROR("ONIE data invalid TLV field starting at offset %d\n",
                          static_cast<int>(offset));
            return ST_FAILED;
        }
        if (offset + tlv_header_size > area_end) {
            VEXALIB_ERROR("ONIE data TLV field starting at offset %d runs past the end of the "
                          "TLV area.",
                          static_cast<int>(offset));
            return ST_FAILED;
        }
        if (decode_tlv__(info, data, offset, area_end) < 0)
            return ST_FAILED;
        // Steps by the stored length, also for fixed-size types: a 12-byte value at offset 11 puts
        // the next record at 25. The step is at least 2, so the loop ends.
        offset += tlv_header_size + data[offset + 1];
    }
    return ST_OK;
}

// A failure before the final call leaves info untouched, so a caller that frees the record
// regardless of the result must pass in a zeroed one.
HUX_API int vexa_onie_decode_file(onie_info_record *info, const char *path)
{
    // Opened without blocking so that a FIFO or a device cannot hold the
    // caller; only a regular file of at most one image's size is read.
    vexa::internal::unique_fd fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return ST_FAILED;
    struct stat st {
    };
    if (::fstat(fd.get(), &st) != 0)
        return ST_FAILED;
    if (!S_ISREG(st.st_mode)) {
        VEXALIB_ERROR("ONIE data file '%s' is not a regular file.", path);
        return ST_FAILED;
    }
    // The size becomes the read count below, so this limit keeps the reads inside buf.
    if (st.st_size > max_image_size) {
        VEXALIB_ERROR("ONIE data file '%s' is %lld bytes, more than the largest TlvInfo image "
                      "(%d bytes).",
                      path, static_cast<long long>(st.st_size), max_image_size);
        return ST_FAILED;
    }
    // This also keeps an empty file from reaching the decoder, where length 0 means unknown and
    // turns the image bound off.
    if (st.st_size < ONIE_HEADER_SIZE)
        return ST_FAILED;
    const auto size = static_cast<size_t>(st.st_size);
    uint8_t buf[max_image_size];
    size_t got = 0;
    // read() may deliver less than asked for, so it is repeated until the size from fstat() is
    // reached.
    while (got < size) {
        ssize_t n = ::read(fd.get(), buf + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ST_FAILED; // the file shrank or could not be read whole
        got += static_cast<size_t>(n);
    }
    return vexa_onie_decode(info, buf, static_cast<uint32_t>(size));
}

// Releases what the record points to, not the record itself. The pointers keep their old values,
// so the record must be decoded anew or reset before another call.
HUX_API void vexa_onie_info_free(onie_info_record *info)
{
    if (info == nullptr)
        return;
    // A string field added to string_field must be listed here too, or it leaks.
    char *strings[] = {info->product_name,     info->part_number,    info->serial_number,
                       info->manufacture_date, info->label_revision, info->platform_name,
                       info->onie_version,     info->manufacturer,   info->country_code,
                       info->vendor,           info->diag_version,   info->service_tag,
                       info->header_id};
    for (char *s : strings)
        hux_free(s);
    onie_list_links *head = &info->vendor_extensions;
    if (head->next == nullptr)
        return; // never decoded into: the list was not set up
    for (onie_list_links *node = head->next; node != head;) {
        // The link lives inside the node, so it is read before the node is freed.
        onie_list_links *next = node->next;
        hux_free(node);
        node = next;
    }
}

} // extern "C"
