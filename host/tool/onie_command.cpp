// onie decode FILE: an ONIE TlvInfo image decoded by the library; shown with
// the library's own text display, or as JSON.
#include "commands.hpp"
#include "views.hpp"

#include "io/bounded_file.hpp"
#include "vexa/onie.h"
#include "vexa/status.h"

namespace vexa::tool
{

namespace
{

constexpr Option onie_decode_options[] = {
    {.name = "file", .help = "image file", .type_name = "FILE", .required = true},
};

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
    onie_info_record info{};
    const int rv = decode(&info, image.data(), static_cast<uint32_t>(image.size()));
    if (rv != ST_OK) {
        // The library has logged why.
        release(&info);
        report_error(file + " is not a valid TlvInfo image (" + status_text(rv) + ")");
        return cli::exit_failure;
    }
    if (c.format == Format::json) {
        nlohmann::json doc = document("onie decode");
        doc["file"] = file;
        doc["fields"] = onie_fields_json(onie_fields(info));
        emit(json_text(doc));
    } else {
        std::fflush(stdout);
        show(&info, p.stdout_stream());
    }
    release(&info);
    return cli::exit_ok;
}

Runner prepare_onie_decode(const Arguments &a)
{
    return [file = a.value("file")](const Context &c) { return onie_decode(c, file); };
}

} // namespace

extern const Command onie_decode_command{
    .path = "onie decode",
    .help = "decode an image file with the library's decoder (CRC-32 checked) and show it",
    .options = onie_decode_options,
    .prepare = prepare_onie_decode,
    .uses_hardware = false,
};

} // namespace vexa::tool
