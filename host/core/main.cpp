// vexa-platform: shows and manages a switch platform through its platform
// driver library, loaded as the platform-management core loads it.
//
//   vexa-platform [--model a|b] [--library PATH] [COMMAND]
//
// Commands:
//   show               identity, interface version, build configuration, object list (default)
//   onie FILE [--json] decode an ONIE TlvInfo EEPROM image and show it
#include "bounded_file.hpp"
#include "driver.hpp"

#include "vexa/onie.h"
#include "vexa/records.h"
#include "vexa/status.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

namespace
{

using vexa::host::Driver;

// Size of the buffer that show() hands to vexa_sysi_oids_get, and the bound of its count loop: a
// list that fills the buffer has no closing zero to stop at.
constexpr int object_list_capacity = 128;

const char *object_type_name(oid id)
{
    switch (OID_TYPE_GET(id)) {
    case OID_TYPE_THERMAL:
        return "thermal";
    case OID_TYPE_FAN:
        return "fan";
    case OID_TYPE_PSU:
        return "psu";
    case OID_TYPE_LED:
        return "led";
    default:
        return "unknown";
    }
}

// "x86-64-tarn-m71-q5-r0" names the module "x86_64_tarn_m71_q5": the platform
// name without its revision suffix, dashes turned into underscores.
std::string module_name(std::string_view platform)
{
    std::string name(platform);
    // The cut is at the last "-r", whatever follows it: "x86-64-tarn-m71-q5-r0" loses "-r0", and a
    // name without "-r" is kept whole.
    if (auto rev = name.rfind("-r"); rev != std::string::npos) {
        name.resize(rev);
    }
    for (char &c : name) {
        if (c == '-') {
            c = '_';
        }
    }
    return name;
}

// Builds the path from the place of the running program, not from the working directory:
// /opt/v/bin/vexa-platform with model "a" gives /opt/v/bin/../lib/libvexa-x86-64-tarn-m71-q5.so. A
// model other than "b" gets model a's file, so main checks the name before it calls this.
std::string default_library(const std::string &model)
{
    const char *file =
        model == "b" ? "libvexa-x86-64-tarn-m73-q6.so" : "libvexa-x86-64-tarn-m71-q5.so";
    std::array<char, 4096> self{};
    // readlink writes no terminating zero, so its return value is the length of the path. If it
    // fails, dir stays "." and the result is relative to the working directory.
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    std::string dir = ".";
    if (n > 0) {
        std::string exe(self.data(), static_cast<size_t>(n));
        dir = exe.substr(0, exe.rfind('/'));
    }
    return dir + "/../lib/" + file;
}

// modules is the result of hux_modules_init, or -1 when main did not find that function. A
// negative value is refused like a missing symbol, before this function calls into the library.
int show(const Driver &driver, int modules)
{
    auto sysi_init = driver.function<int (*)()>("vexa_sysi_init");
    auto platform_get = driver.function<const char *(*)()>("vexa_sysi_platform_get");
    auto oids_get = driver.function<int (*)(oid *, int)>("vexa_sysi_oids_get");
    auto *version = static_cast<const int *>(driver.symbol("__vexa_platform_version__"));
    if (modules < 0 || sysi_init == nullptr || platform_get == nullptr || oids_get == nullptr ||
        version == nullptr) {
        std::fprintf(stderr, "%s: not a platform driver library (system interface missing)\n",
                     driver.path().c_str());
        return 1;
    }

    // A failed init does not end the command: its status is printed as "system init" and the
    // object list is still asked for.
    int rv = sysi_init();
    const char *platform = platform_get();
    std::printf("platform:          %s\n", platform);
    std::printf("interface version: %d\n", *version);
    std::printf("modules started:   %d\n", modules);
    std::printf("system init:       %d\n", rv);

    // The platform name leads to a function name, here x86_64_tarn_m71_q5_config_show for model a.
    // A library without that function or without hux_pvs_stdout has this section left out, which
    // is not an error.
    std::string module = module_name(platform);
    auto config_show = driver.function<int (*)(hux_pvs *)>((module + "_config_show").c_str());
    auto *pvs_stdout = static_cast<hux_pvs **>(driver.symbol("hux_pvs_stdout"));
    if (config_show != nullptr && pvs_stdout != nullptr) {
        std::printf("\nconfiguration of %s:\n", module.c_str());
        std::fflush(stdout);
        int rows = config_show(*pvs_stdout);
        std::printf("(%d settings)\n", rows);
    }

    // Zero-filled, so that entries the library does not write read as the end of the list. rv is
    // tested for failure only; the count comes from the first zero entry.
    std::array<oid, object_list_capacity> oids{};
    rv = oids_get(oids.data(), static_cast<int>(oids.size()));
    if (rv < 0) {
        std::fprintf(stderr, "vexa_sysi_oids_get failed: %d\n", rv);
        return 1;
    }
    int count = 0;
    while (count < object_list_capacity && oids[static_cast<size_t>(count)] != 0) {
        ++count;
    }
    std::printf("\nobjects (%d):\n", count);
    for (int i = 0; i < count; ++i) {
        oid id = oids[static_cast<size_t>(i)];
        std::printf("  0x%08x  %-7s %u\n", id, object_type_name(id), OID_NUMBER_GET(id));
    }
    return 0;
}

// Decodes a TlvInfo image file with the library's decoder and shows it with
// the library's own display, as text or JSON.
int onie(const Driver &driver, const std::vector<std::string> &args)
{
    // "--json" may stand before or after the file name. Another word is taken as the file, with or
    // without a dash, and a second one ends the command with status 2.
    std::string file;
    bool json = false;
    for (const std::string &arg : args) {
        if (arg == "--json") {
            json = true;
        } else if (file.empty()) {
            file = arg;
        } else {
            std::fprintf(stderr, "vexa-platform onie: one image file only\n");
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: vexa-platform onie FILE [--json]\n");
        return 2;
    }
    auto decode =
        driver.function<int (*)(onie_info_record *, const uint8_t *, uint32_t)>("vexa_onie_decode");
    auto release = driver.function<void (*)(onie_info_record *)>("vexa_onie_info_free");
    auto show_text =
        driver.function<void (*)(const onie_info_record *, hux_pvs *)>("vexa_onie_show");
    auto show_json =
        driver.function<void (*)(const onie_info_record *, hux_pvs *)>("vexa_onie_show_json");
    auto *pvs_stdout = static_cast<hux_pvs **>(driver.symbol("hux_pvs_stdout"));
    // The decoder, its release function and both displays are required together, although one run
    // uses a single display, so a library that lacks one is refused before the file is read.
    if (decode == nullptr || release == nullptr || show_text == nullptr || show_json == nullptr ||
        pvs_stdout == nullptr) {
        std::fprintf(stderr, "%s: no ONIE decoder in this library\n", driver.path().c_str());
        return 1;
    }
    // The image is read here, so that what cannot be one (a directory, a
    // FIFO, a file larger than the largest TlvInfo image) is refused with a
    // reason and without reading it all.
    std::vector<uint8_t> image;
    const std::string refusal = vexa::host::read_bounded_file(
        file, ONIE_HEADER_SIZE + ONIE_TLV_AREA_MAX, vexa::host::file_kind::regular, image);
    if (!refusal.empty()) {
        std::fprintf(stderr, "vexa-platform onie: %s: %s\n", file.c_str(), refusal.c_str());
        return 1;
    }
    if (image.size() < ONIE_HEADER_SIZE) {
        std::fprintf(stderr,
                     "vexa-platform onie: %s: is %zu bytes, shorter than a TlvInfo header\n",
                     file.c_str(), image.size());
        return 1;
    }
    // Zeroed first, because release also runs after a failed decode and must find defined fields,
    // whatever decode has filled in by then.
    onie_info_record info{};
    int rv = decode(&info, image.data(), static_cast<uint32_t>(image.size()));
    if (rv != ST_OK) {
        // The library has logged why.
        std::fprintf(stderr, "vexa-platform onie: %s is not a valid TlvInfo image (%d)\n",
                     file.c_str(), rv);
        release(&info);
        return 1;
    }
    std::fflush(stdout);
    (json ? show_json : show_text)(&info, *pvs_stdout);
    release(&info);
    return 0;
}

void usage(FILE *out)
{
    std::fprintf(
        out, "usage: vexa-platform [--model a|b] [--library PATH] [COMMAND [ARGS]]\n"
             "  --model a|b         which switch model's driver library to load (default a)\n"
             "  --library PATH      load this driver library instead\n"
             "commands:\n"
             "  show                identity, interface version, configuration, objects (default)\n"
             "  onie FILE [--json]  decode an ONIE TlvInfo EEPROM image and show it\n");
}

} // namespace

int main(int argc, char **argv)
{
    std::string model = "a";
    std::string library;
    std::string command = "show";
    std::vector<std::string> command_args;
    int i = 1;
    // Options are read up to the command word; what follows belongs to the command, which is how
    // "--json" reaches onie(). A closing "--model" without a value fails the first test and, as it
    // starts with a dash, ends in the usage text with status 2.
    for (; i < argc; ++i) {
        std::string_view arg = argv[i];
        if ((arg == "--model" || arg == "--library") && i + 1 < argc) {
            (arg == "--model" ? model : library) = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            usage(stdout);
            return 0;
        } else if (!arg.empty() && arg[0] != '-') {
            command = arg;
            break;
        } else {
            usage(stderr);
            return 2;
        }
    }
    // ++i steps over the command word: for "onie f --json" the loop above stops at i = 1, and
    // words 2 and 3 are collected. Without a command i is already argc and nothing is added.
    for (++i; i < argc; ++i) {
        command_args.emplace_back(argv[i]);
    }
    if (model != "a" && model != "b") {
        std::fprintf(stderr, "vexa-platform: unknown model '%s' (a or b)\n", model.c_str());
        return 2;
    }
    if (library.empty()) {
        library = default_library(model);
    }

    Driver driver(library);
    if (!driver.loaded()) {
        std::fprintf(stderr, "vexa-platform: cannot load %s: %s\n", library.c_str(),
                     driver.error().c_str());
        return 1;
    }
    // The active driver is a pointer to this local object, so it is cleared again below, before
    // main returns and the object is destroyed.
    vexa::host::set_active_driver(&driver);
    // As the core does once after loading: the runtime's own start-up
    // (built-in datatypes such as %{mac}, the log handlers' lock), then the
    // modules' (their log objects).
    if (auto runtime_init = driver.function<void (*)()>("__hux_module_init__")) {
        runtime_init();
    }
    // Stays -1 for a library without hux_modules_init; show() refuses that, while onie() is not
    // given the value.
    int modules = -1;
    if (auto modules_init = driver.function<int (*)()>("hux_modules_init")) {
        modules = modules_init();
    }

    // Status 2 is what remains for an unknown command and for show with arguments. Those branches
    // print their message without returning, so that the shutdown below still runs.
    int status = 2;
    if (command == "show") {
        if (command_args.empty()) {
            status = show(driver, modules);
        } else {
            std::fprintf(stderr, "vexa-platform: show takes no arguments\n");
        }
    } else if (command == "onie") {
        status = onie(driver, command_args);
    } else {
        std::fprintf(stderr, "vexa-platform: unknown command '%s'\n", command.c_str());
        usage(stderr);
    }
    // The runtime's shutdown gives back what its start-up registered.
    if (auto runtime_denit = driver.function<void (*)()>("__hux_module_denit__")) {
        runtime_denit();
    }
    vexa::host::set_active_driver(nullptr);
    return status;
}
