// FRU EEPROMs of fan trays and power supplies: the fixed layout and the
// ONIE TlvInfo format, parsed into the model's FRU records. The records'
// part-number width and how much of a TlvInfo text they keep are the
// board's; everything else is the same on every model.
#include "board/fru.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "hux/memory.h"
#include "objects.hpp"
#include "vexa/onie.h"
#include "vexa/status.h"

namespace
{

static_assert(sizeof(fru_mfg_info::part_number) > 10, "the fixed layout's part number must fit");
static_assert(board::fru_tlv_part_number_chars < sizeof(fru_mfg_info::part_number));
static_assert(board::fru_tlv_serial_chars < sizeof(fru_mfg_info::serial));

// Fixed layout: field offsets and lengths in the 256-byte image.
struct field {
    std::size_t offset;
    std::size_t length;
};
constexpr std::size_t mfg_block = 64;   // manufacturing block
constexpr std::size_t unit_block = 128; // unit-specific block
constexpr std::size_t block_header = 6; // bytes each block starts with
constexpr field serial_field = {mfg_block + block_header, 20};
constexpr field country_field = {70, 2};
constexpr field vendor_pn_field = {72, 6};
constexpr field mfg_id_field = {78, 5};
constexpr field date_code_field = {83, 3};
constexpr field ppid_rev_field = {90, 3};
constexpr field service_tag_field = {93, 7};
constexpr field part_number_field = {100, 10};
constexpr field part_number_rev_field = {110, 3};
constexpr field mfg_test_field = {113, 2};

template <typename T, std::size_t N> void copy_field(T (&dst)[N], const uint8_t *image, field f)
{
    static_assert(sizeof(T) == 1);
    std::memcpy(dst, image + f.offset, std::min(f.length, N));
}

// The TlvInfo image starts with "TlvInfo" and its NUL.
bool is_tlvinfo(const uint8_t *image)
{
    static constexpr char id[] = "TlvInfo";
    return std::memcmp(image, id, sizeof(id)) == 0;
}

// One integer of a vendor-extension text as scanf's %d takes it: blanks,
// an optional sign, digits. Null when there is none or it does not fit an
// int (such a text is no match).
const char *scan_int(const char *text, int *value)
{
    char *end = nullptr;
    const int saved_errno = errno;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    const bool out_of_range = errno == ERANGE || v < INT_MIN || v > INT_MAX;
    errno = saved_errno;
    if (end == text || out_of_range)
        return nullptr;
    *value = static_cast<int>(v);
    return end;
}

// A literal part of the pattern.
const char *scan_text(const char *text, const char *literal)
{
    const std::size_t n = std::strlen(literal);
    return text != nullptr && std::strncmp(text, literal, n) == 0 ? text + n : nullptr;
}

// "<unit>-%d-MAXRPM-%d-FANS-%d-FF" after "581-": true when all three numbers
// are found (what follows the last one is not looked at).
bool scan_extension(const char *text, const char *unit, int (&numbers)[3])
{
    static constexpr const char *separators[3] = {"-", "-MAXRPM-", "-FANS-"};
    const char *p = scan_text(scan_text(text, "581-"), unit);
    for (int i = 0; i < 3 && p != nullptr; ++i) {
        p = scan_text(p, separators[i]);
        if (p != nullptr)
            p = scan_int(p, &numbers[i]);
    }
    return p != nullptr;
}

// The unit type of a vendor extension's first number: 0 gives type 1, 1
// type 2; any other leaves the type as it was.
void take_unit_type(int first, int32_t *type)
{
    if (first == 0)
        *type = 1;
    else if (first == 1)
        *type = 2;
}

// Decoded TlvInfo with its storage released on every path.
class tlv_image
{
  public:
    explicit tlv_image(const uint8_t *image)
    {
        // The buffer's real length bounds the decoder: a header that claims
        // more than the image holds fails like a bad CRC.
        ok_ = vexa_onie_decode(&info_, image, FRU_EEPROM_SIZE) == ST_OK;
    }
    ~tlv_image() { vexa_onie_info_free(&info_); }
    tlv_image(const tlv_image &) = delete;
    tlv_image &operator=(const tlv_image &) = delete;

    bool ok() const { return ok_; }

    // Part and serial number, cut to what the board keeps.
    void identity(fru_mfg_info *mfg) const
    {
        if (info_.part_number != nullptr)
            hux_strlcpy(mfg->part_number, info_.part_number, board::fru_tlv_part_number_chars + 1);
        if (info_.serial_number != nullptr)
            hux_strlcpy(mfg->serial, info_.serial_number, board::fru_tlv_serial_chars + 1);
    }

    // Every vendor extension, in the order it stands in the image, that
    // matches "581-<unit>-%d-MAXRPM-%d-FANS-%d-FF".
    template <typename F> void extensions(const char *unit, F &&take) const
    {
        const onie_list_links *head = &info_.vendor_extensions;
        for (const onie_list_links *l = head->next; l != nullptr && l != head; l = l->next) {
            const auto *ext = reinterpret_cast<const onie_vendor_extension *>(l);
            int numbers[3] = {};
            if (scan_extension(reinterpret_cast<const char *>(ext->data), unit, numbers))
                take(numbers);
        }
    }

  private:
    onie_info_record info_{};
    bool ok_ = false;
};

int fru_fan_parse_kry__(const uint8_t *image, fru_fan_info *info)
{
    *info = {};
    const uint8_t *unit = fru_mfg_info_parse(image, &info->mfg) + block_header;
    info->num_fans = unit[0];
    info->fan_type = unit[1];
    info->fab[0] = unit[2];
    info->fab[1] = unit[3];
    return ST_OK;
}

int fru_psu_parse_kry__(const uint8_t *image, fru_psu_info *info)
{
    *info = {};
    const uint8_t *unit = fru_mfg_info_parse(image, &info->mfg) + block_header;
    info->psu_type = unit[0];
    info->fab[0] = unit[1];
    info->fab[1] = unit[2];
    return ST_OK;
}

int fru_fan_parse_tlv__(const uint8_t *image, fru_fan_info *info)
{
    *info = {};
    const tlv_image tlv(image);
    if (!tlv.ok())
        return ST_FAILED;
    tlv.identity(&info->mfg);
    tlv.extensions("FANTRAY", [info](const int(&n)[3]) {
        take_unit_type(n[0], &info->fan_type);
        info->num_fans = n[2];
    });
    return ST_OK;
}

int fru_psu_parse_tlv__(const uint8_t *image, fru_psu_info *info)
{
    *info = {};
    const tlv_image tlv(image);
    if (!tlv.ok())
        return ST_FAILED;
    tlv.identity(&info->mfg);
    tlv.extensions("PSU", [info](const int(&n)[3]) { take_unit_type(n[0], &info->psu_type); });
    return ST_OK;
}

// A zero-filled image buffer, so that bytes a short read leaves out read 0.
struct image_buffer {
    uint8_t bytes[FRU_EEPROM_SIZE] = {};
};

// Reads the file into a fresh image and parses it; a read failure leaves the
// record untouched.
template <typename Info>
int parse_file(Info *info, int (*parse)(const uint8_t *, Info *), const char *fmt, va_list args)
{
    if (info == nullptr || fmt == nullptr)
        return ST_BAD_PARAM;
    image_buffer image;
    int len = 0;
    if (vexa_file_vread(image.bytes, FRU_EEPROM_SIZE, &len, fmt, args) < 0)
        return ST_FAILED;
    return parse(image.bytes, info);
}

} // namespace

extern "C" {

HUX_API const uint8_t *fru_mfg_info_parse(const uint8_t *image, fru_mfg_info *info)
{
    // Zero first: the fields are copied with their exact lengths and the
    // zeros after them are their terminators.
    *info = {};
    copy_field(info->serial, image, serial_field);
    copy_field(info->country, image, country_field);
    copy_field(info->vendor_pn, image, vendor_pn_field);
    copy_field(info->mfg_id, image, mfg_id_field);
    copy_field(info->date_code, image, date_code_field);
    copy_field(info->ppid_rev, image, ppid_rev_field);
    copy_field(info->service_tag, image, service_tag_field);
    copy_field(info->part_number, image, part_number_field);
    copy_field(info->part_number_rev, image, part_number_rev_field);
    copy_field(info->mfg_test, image, mfg_test_field);
    return image + unit_block;
}

HUX_API int fru_fan_parse(const uint8_t *image, fru_fan_info *info)
{
    if (image == nullptr || info == nullptr)
        return ST_BAD_PARAM;
    return is_tlvinfo(image) ? fru_fan_parse_tlv__(image, info) : fru_fan_parse_kry__(image, info);
}

HUX_API int fru_psu_parse(const uint8_t *image, fru_psu_info *info)
{
    if (image == nullptr || info == nullptr)
        return ST_BAD_PARAM;
    return is_tlvinfo(image) ? fru_psu_parse_tlv__(image, info) : fru_psu_parse_kry__(image, info);
}

HUX_API int fru_fan_parse_file(fru_fan_info *info, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int rv = parse_file(info, fru_fan_parse, fmt, args);
    va_end(args);
    return rv;
}

HUX_API int fru_psu_parse_file(fru_psu_info *info, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const int rv = parse_file(info, fru_psu_parse, fmt, args);
    va_end(args);
    return rv;
}

HUX_API int fru_psu_parse_i2c(fru_psu_info *info, int bus, uint8_t address)
{
    if (info == nullptr)
        return ST_BAD_PARAM;
    image_buffer image;
    if (platform::eeprom_read<board::psu_fru_read>({bus, address}, image.bytes, FRU_EEPROM_SIZE) <
        0)
        return ST_FAILED;
    return fru_psu_parse(image.bytes, info);
}

} // extern "C"
