// onie decode FILE: an ONIE TlvInfo image decoded by the library; shown with
// the library's own text display (control bytes escaped), or as JSON. The
// tool checks the image's integrity itself: the library's decoder is
// lenient where stored images rely on it.
#include "commands.hpp"
#include "views.hpp"

#include "io/bounded_file.hpp"
#include "vexa/onie.h"
#include "vexa/status.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace vexa::tool
{

namespace
{

constexpr Option onie_decode_options[] = {
    {.name = "file", .help = "image file", .type_name = "FILE", .required = true},
};

// A record's position and bytes, for messages: "the record at offset 52
// (type 0xfd, 4 bytes)".
std::string record_text(size_t offset, int type, int length)
{
    char text[80];
    std::snprintf(text, sizeof text, "the record at offset %zu (type 0x%02x, %d byte%s)", offset,
                  type, length, length == 1 ? "" : "s");
    return text;
}

// The fields whose value the decoder reads at a fixed size, by the names the
// display gives them: the base MAC address (6 bytes), the device version
// (1), the number of MAC addresses (2) and the CRC-32 (4).
struct FixedField {
    int type;
    const char *name;
    int size;
};
constexpr FixedField fixed_fields[] = {
    {ONIE_TLV_MAC_BASE, "MAC", 6},
    {ONIE_TLV_DEVICE_VERSION, "Device Version", 1},
    {ONIE_TLV_MAC_SIZE, "MAC Range", 2},
    {ONIE_TLV_CRC_32, "CRC-32", 4},
};

// What keeps the image's integrity from being shown, checked here and not
// left to the library's decoder (which reads a field shorter than its type
// on into the next record, and takes an image whose CRC record is damaged
// for one without a CRC, which it accepts): the header's TLV area within
// the file, every record within the area, every fixed-size field as long
// as its type, and a CRC record of 4 bytes ending the area. Empty when the
// image holds together (its CRC value the decoder checks).
std::vector<std::string> integrity_problems(const std::vector<uint8_t> &image)
{
    std::vector<std::string> problems;
    static const uint8_t id[] = {'T', 'l', 'v', 'I', 'n', 'f', 'o', '\0'};
    if (image.size() < ONIE_HEADER_SIZE ||
        !std::equal(std::begin(id), std::end(id), image.begin()) || image[8] != 1) {
        problems.push_back("no TlvInfo header (\"TlvInfo\", version 1)");
        return problems;
    }
    const size_t length = static_cast<size_t>(image[9]) << 8 | image[10];
    if (length > ONIE_TLV_AREA_MAX) {
        problems.push_back("the header's TLV area of " + std::to_string(length) +
                           " bytes is longer than " + std::to_string(ONIE_TLV_AREA_MAX));
        return problems;
    }
    const size_t end = ONIE_HEADER_SIZE + length;
    if (end > image.size()) {
        problems.push_back("the header's TLV area of " + std::to_string(length) +
                           " bytes runs past the end of the file (" + std::to_string(image.size()) +
                           " bytes)");
        return problems;
    }
    std::optional<size_t> crc_at;
    size_t offset = ONIE_HEADER_SIZE, last = offset;
    while (offset < end) {
        last = offset;
        if (end - offset < 2) {
            problems.push_back("a record at offset " + std::to_string(offset) +
                               " is cut off by the end of the TLV area");
            return problems; // where the records end cannot be told
        }
        const int type = image[offset];
        const int size = image[offset + 1];
        if (offset + 2 + static_cast<size_t>(size) > end) {
            problems.push_back(record_text(offset, type, size) +
                               " runs past the end of the TLV area (offset " + std::to_string(end) +
                               ")");
            return problems;
        }
        for (const FixedField &f : fixed_fields)
            if (f.type == type && size < f.size)
                problems.push_back("field " + std::string(f.name) + " shorter than its type (" +
                                   std::to_string(size) + " byte" + (size == 1 ? "" : "s") +
                                   ", needs " + std::to_string(f.size) + ")");
        if (type == ONIE_TLV_CRC_32 && !crc_at)
            crc_at = offset;
        offset += 2 + static_cast<size_t>(size);
    }
    const size_t crc_place = end >= ONIE_HEADER_SIZE + 6 ? end - 6 : 0;
    if (crc_at && (*crc_at != crc_place || image[*crc_at + 1] != 4)) {
        problems.push_back(
            "CRC record damaged: " + record_text(*crc_at, ONIE_TLV_CRC_32, image[*crc_at + 1]) +
            " is not the area's last 6 bytes");
    } else if (!crc_at && crc_place != 0 && last == crc_place && image[crc_place + 1] == 4) {
        char text[120];
        std::snprintf(text, sizeof text,
                      "CRC record damaged: the record at offset %zu, where the CRC record "
                      "belongs, has type 0x%02x, not 0xfe",
                      crc_place, image[crc_place]);
        problems.push_back(text);
    } else if (!crc_at) {
        problems.push_back("no CRC record");
    }
    return problems;
}

int onie_decode(const Context &c, const std::string &file)
{
    const Platform &p = c.platform;
    auto decode =
        p.need<int (*)(onie_info_record *, const uint8_t *, uint32_t)>("vexa_onie_decode");
    auto release = p.need<void (*)(onie_info_record *)>("vexa_onie_info_free");
    auto show = p.need<void (*)(const onie_info_record *, hux_pvs *)>("vexa_onie_show");
    // The image is read here, so that what cannot be one (a directory, a
    // FIFO, a file larger than the largest TlvInfo image) is refused with a
    // reason and without reading it all.
    std::vector<uint8_t> image;
    const std::string refusal = io::read_bounded_file(file, ONIE_HEADER_SIZE + ONIE_TLV_AREA_MAX,
                                                      io::file_kind::regular, image);
    if (!refusal.empty()) {
        report_error(file + ": " + refusal);
        return cli::exit_failure;
    }
    if (image.size() < ONIE_HEADER_SIZE) {
        report_error(file + ": is " + std::to_string(image.size()) +
                     " bytes, shorter than a TlvInfo header");
        return cli::exit_failure;
    }
    const std::vector<std::string> problems = integrity_problems(image);
    onie_info_record info{};
    const int rv = decode(&info, image.data(), static_cast<uint32_t>(image.size()));
    if (rv != ST_OK) {
        // The library has logged why.
        release(&info);
        const std::string refused =
            file + " is not a valid TlvInfo image (" + status_text(rv) + ")";
        if (c.format == Format::json) {
            nlohmann::json doc = document("onie decode");
            doc["file"] = file;
            doc["fields"] = nullptr;
            doc["problems"] = problems;
            doc["error"] = refused;
            emit(json_text(doc));
        }
        for (const std::string &problem : problems)
            report_error(file + ": " + problem);
        report_error(refused);
        return cli::exit_failure;
    }
    std::string out;
    if (c.format == Format::json) {
        nlohmann::json doc = document("onie decode");
        doc["file"] = file;
        doc["fields"] = onie_fields_json(onie_fields(info));
        doc["problems"] = problems;
        out = json_text(doc);
    } else {
        // The library's display, with the image's control bytes shown as
        // \xNN, as show shows texts from the hardware.
        out = printable_lines(p.capture([&](hux_pvs *pvs) { show(&info, pvs); }));
    }
    release(&info);
    emit(out);
    for (const std::string &problem : problems)
        report_error(file + ": " + problem);
    if (problems.empty())
        return cli::exit_ok;
    report_error(file + ": the image's integrity cannot be shown");
    return cli::exit_failure;
}

Runner prepare_onie_decode(const Arguments &a)
{
    return [file = a.value("file")](const Context &c) { return onie_decode(c, file); };
}

} // namespace

extern const Command onie_decode_command{
    .path = "onie decode",
    .help = "decode an image file with the library's decoder (CRC-32 checked) and show it; an "
            "image without a whole CRC record or with a field shorter than its type is a failure",
    .options = onie_decode_options,
    .prepare = prepare_onie_decode,
    .uses_hardware = false,
};

} // namespace vexa::tool
