// What the tool reads of an optical module's memory, through the driver
// library's port interface alone (the library selects the module's I2C
// path, and nothing else reaches it):
//
//   vexa_sfpi_eeprom_read  device 0x50, 256 bytes: an SFP's A0h page, or a
//                          QSFP module's lower memory and the upper half of
//                          the page its byte 127 selects (page 00h)
//   vexa_sfpi_dom_read     device 0x51 (model A): an SFP's A2h page
//   vexa_sfpi_dev_writeb   byte 127 of device 0x50: the page select
//
// An upper page (SFF-8636 page 03h, CMIS pages 01h and 02h) is read by
// writing its number to byte 127, reading device 0x50 and writing 0 back,
// all within one hold of the switch's hardware lock (hardware_lock.hpp), so
// that no other program of ours reads the module on the wrong page or moves
// it in between. Never on flat memory, and not at all where the lock cannot
// be had: those pages are then not available, and the read says why.
#pragma once

#include "platform.hpp"

#include "optics/module.hpp"
#include "optics/render.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexa::tool
{

// "03 04 07 ...": bytes as the documents and dumps write them.
using optics::hex_bytes;

struct PageRead {
    int page = 0;
    std::optional<std::vector<uint8_t>> upper; // bytes 128-255 of the page
    std::string why_not;                       // when it was not read
};

struct ModuleMemory {
    int status = 0;             // of reading device 0x50 (ST_MISSING: no module)
    std::vector<uint8_t> lower; // device 0x50, 256 bytes, when read
    // An SFP's A2h page, for a module that declares one.
    bool has_diagnostics_page = false;
    int diagnostics_status = 0;
    std::optional<std::vector<uint8_t>> diagnostics;
    std::string diagnostics_why_not;
    std::vector<PageRead> pages; // the upper pages the memory has, read or not
    std::vector<std::string> notes;
    // The library calls that failed: what was read or written ("reading
    // page 03h") and the library's status.
    struct Failure {
        std::string what;
        int status;
        std::string text() const; // "reading page 03h failed: ST_...: ..."
    };
    std::vector<Failure> failures;

    // The memory as the decoder takes it (the pages read, and why the others
    // were not).
    optics::Module decode() const;
    const PageRead *page(int number) const;
};

// Reads device 0x50, the A2h page of an SFP that has one and, with
// `upper_pages`, the upper pages the memory declares.
ModuleMemory read_module(const Platform &platform, int port, bool upper_pages);

// "page 03h".
std::string page_name(int page);

} // namespace vexa::tool
