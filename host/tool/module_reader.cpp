#include "module_reader.hpp"

#include "hardware_lock.hpp"

#include "vexa/sfpi.h"
#include "vexa/status.h"

#include <cstdio>

namespace vexa::tool
{

namespace
{

constexpr uint8_t module_eeprom_device = 0x50;
constexpr uint8_t page_select_byte = 127;
constexpr size_t upper_half_start = 128;

using ReadFn = int (*)(int, uint8_t *);
using WriteByteFn = int (*)(int, uint8_t, uint8_t, uint8_t);

std::string page_byte_text(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", value & 0xFF);
    return text;
}

} // namespace

std::string ModuleMemory::Failure::text() const
{
    return what + " failed: " + status_text(status);
}

namespace
{

void read_diagnostics(const Platform &p, int port, ModuleMemory &m)
{
    m.has_diagnostics_page = true;
    auto dom_read = p.maybe<ReadFn>("vexa_sfpi_dom_read");
    if (dom_read == nullptr) {
        m.diagnostics_why_not =
            "the library of " + p.name() + " reads no diagnostics page (vexa_sfpi_dom_read)";
        return;
    }
    std::vector<uint8_t> a2(VEXA_SFPI_PAGE_SIZE, 0);
    m.diagnostics_status = dom_read(port, a2.data());
    if (m.diagnostics_status < 0) {
        m.diagnostics_why_not = "reading it failed: " + status_text(m.diagnostics_status);
        m.failures.push_back({"reading the diagnostics page (device 0x51)", m.diagnostics_status});
        return;
    }
    m.diagnostics = std::move(a2);
}

// Byte 127 of device 0x50 set to `page`; false (and a failure) when the
// library reports the write failed.
bool select_page(WriteByteFn writeb, int port, int page, ModuleMemory &m)
{
    const int rv = writeb(port, module_eeprom_device, page_select_byte, static_cast<uint8_t>(page));
    if (rv < 0)
        m.failures.push_back({"selecting " + page_name(page) + " (byte 127 of device 0x50)", rv});
    return rv >= 0;
}

// The upper pages, each selected, read and the module returned to page
// 00h, while this thread holds the switch's mutex.
void read_pages(const Platform &p, int port, const optics::Paging &paging, ModuleMemory &m)
{
    auto eeprom_read = p.need<ReadFn>("vexa_sfpi_eeprom_read");
    auto writeb = p.need<WriteByteFn>("vexa_sfpi_dev_writeb");
    bool selected = false;
    for (const int number : paging.pages) {
        PageRead &page = m.pages.emplace_back(PageRead{number, std::nullopt, ""});
        selected = true;
        if (!select_page(writeb, port, number, m)) {
            page.why_not = "selecting it failed";
            continue;
        }
        std::vector<uint8_t> bytes(VEXA_SFPI_PAGE_SIZE, 0);
        const int rv = eeprom_read(port, bytes.data());
        if (rv < 0) {
            page.why_not = "reading it failed";
            m.failures.push_back({"reading " + page_name(number), rv});
        } else if (bytes[page_select_byte] != number) {
            // The module did not take the page: what it shows is another.
            page.why_not = "the module did not select it (byte 127 reads " +
                           page_byte_text(bytes[page_select_byte]) + ")";
        } else {
            page.upper.emplace(bytes.begin() + upper_half_start, bytes.end());
        }
    }
    if (selected)
        select_page(writeb, port, 0, m);
}

} // namespace

std::string page_name(int page)
{
    char text[16];
    std::snprintf(text, sizeof text, "page %02xh", page & 0xFF);
    return text;
}

const PageRead *ModuleMemory::page(int number) const
{
    for (const PageRead &p : pages)
        if (p.page == number)
            return &p;
    return nullptr;
}

optics::Module ModuleMemory::decode() const
{
    optics::Memory memory;
    memory.lower = lower;
    if (diagnostics)
        memory.diagnostics = std::span<const uint8_t>(*diagnostics);
    memory.diagnostics_not_read = diagnostics_why_not;
    const optics::Paging paging = optics::pages_to_read(lower);
    // The threshold page: SFF-8636 page 03h, CMIS page 02h.
    const int threshold = paging.standard == optics::Standard::cmis ? 2 : 3;
    std::string why;
    for (const PageRead &p : pages) {
        if (p.upper && p.page == threshold)
            memory.threshold_page = std::span<const uint8_t>(*p.upper);
        else if (p.upper && p.page == 1 && paging.standard == optics::Standard::cmis)
            memory.page01 = std::span<const uint8_t>(*p.upper);
        else if (!p.upper && why.empty())
            why = p.why_not;
    }
    memory.pages_not_read = why;
    optics::Module module = optics::decode(memory);
    for (const std::string &note : notes)
        module.notes.push_back(note);
    return module;
}

ModuleMemory read_module(const Platform &p, int port, bool upper_pages)
{
    // One hold for the whole read: the pages are chosen by what device 0x50
    // said, and nothing moves the module in between.
    const HardwareLock lock(p);
    ModuleMemory m;
    auto eeprom_read = p.need<ReadFn>("vexa_sfpi_eeprom_read");
    m.lower.assign(VEXA_SFPI_PAGE_SIZE, 0);
    m.status = eeprom_read(port, m.lower.data());
    if (m.status < 0) {
        m.lower.clear();
        return m;
    }
    const optics::Paging paging = optics::pages_to_read(m.lower);
    if (paging.diagnostics_device)
        read_diagnostics(p, port, m);
    if (!paging.flat_memory || *paging.flat_memory)
        return m;
    const bool locked = HardwareLock::mutex_held();
    // A module left on another page (by a program that ended between its
    // select and its return) shows that page's upper half: back to 00h.
    if (m.lower[page_select_byte] != 0 && locked) {
        m.notes.push_back("the module was on " + page_name(m.lower[page_select_byte]) +
                          ": returned to page 00h and read again");
        auto writeb = p.need<WriteByteFn>("vexa_sfpi_dev_writeb");
        if (select_page(writeb, port, 0, m)) {
            m.status = eeprom_read(port, m.lower.data());
            if (m.status < 0) {
                m.lower.clear();
                return m;
            }
        }
    } else if (m.lower[page_select_byte] != 0) {
        m.notes.push_back("the module is on " + page_name(m.lower[page_select_byte]) +
                          " (byte 127), so bytes 128-255 are not page 00h's");
    }
    // Pages only of a module whose identity holds: one whose check code
    // fails gives no numbers, so nothing is selected on it.
    if (optics::decode(optics::Memory{m.lower}).verdict != optics::Verdict::decoded)
        return m;
    if (!upper_pages)
        return m;
    if (!locked) {
        for (const int number : paging.pages)
            m.pages.push_back(PageRead{number, std::nullopt,
                                       "the switch's hardware lock is not held, and a page "
                                       "select must not interleave with another program's reads"});
        return m;
    }
    read_pages(p, port, paging, m);
    return m;
}

} // namespace vexa::tool
