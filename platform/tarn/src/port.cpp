// Optical-module ports, the model-independent half: start-up, presence of
// one port, the port bitmap, module selection, byte and word access to the
// devices inside a module, and the control dispatch. Everything the hardware decides
// comes from the board's port banks (board/ports.hpp) and the model's
// control table.
#include "port.hpp"

#include "board/ports.hpp"
#include "cpld_chip.hpp"
#include "vexa/i2c.h"
#include "vexa/status.h"

#include <algorithm>

namespace port
{

using platform::cpld_modify;
using platform::cpld_read;
using platform::cpld_write;

namespace
{

constexpr int last_port()
{
    int last = -1;
    for (const bank &b : board::port_banks)
        last = std::max(last, b.first + b.count - 1);
    return last;
}

static_assert(last_port() < 64, "port masks are 64 bits wide");

// Every bank has a presence and a select register, and no more ports than a
// register has bits.
constexpr bool banks_complete()
{
    for (const bank &b : board::port_banks)
        if (b.count < 1 || b.count > 8 || b.first < 0 || b.presence == no_reg || b.select == no_reg)
            return false;
    return true;
}

static_assert(banks_complete(), "a port bank lacks a register or holds more than 8 ports");

constexpr uint8_t bit_mask(int bit)
{
    return static_cast<uint8_t>(1u << bit);
}

uint8_t select_value(const bank &b, int port)
{
    switch (b.style) {
    case select_style::bit_low:
        return static_cast<uint8_t>(~bit_mask(b.bit(port)));
    case select_style::port_plus_one:
        return static_cast<uint8_t>(port + 1);
    }
    return 0xFF;
}

} // namespace

const bank *find_bank(int port)
{
    for (const bank &b : board::port_banks)
        if (b.holds(port))
            return &b;
    return nullptr;
}

uint64_t port_mask()
{
    uint64_t mask = 0;
    for (const bank &b : board::port_banks)
        mask |= ((uint64_t{1} << b.count) - 1) << b.first;
    return mask;
}

bool bitmap_holds_ports(const hux_bitmap *bitmap)
{
    return bitmap != nullptr && bitmap->words != nullptr && bitmap->maxbit >= last_port() &&
           bitmap->wordcount > last_port() / 32;
}

int read_signal_bits(int16_t bank::*signal, uint64_t &bits)
{
    bits = 0;
    for (auto b = board::port_banks.rbegin(); b != board::port_banks.rend(); ++b) {
        if ((*b).*signal == no_reg)
            continue;
        int value = cpld_read(b->signals, (*b).*signal);
        if (value < 0)
            return value;
        uint64_t own = static_cast<uint64_t>(value) & ((uint64_t{1} << b->count) - 1);
        bits |= own << b->first;
    }
    return ST_OK;
}

void store_port_words(hux_bitmap *bitmap, uint64_t bits)
{
    for (int word = 0; word <= last_port() / 32; ++word)
        hux_bitmap_word_set32(bitmap, word, static_cast<uint32_t>(bits >> (32 * word)));
}

int read_bitmap_signal(const hux_bitmap *bitmap, int16_t bank::*signal, uint64_t &bits)
{
    if (!bitmap_holds_ports(bitmap))
        return ST_BAD_PARAM;
    if (read_signal_bits(signal, bits) < 0)
        return ST_INTERNAL;
    return ST_OK;
}

namespace
{

// Writes every deselection register. Returns the first failed write among
// those that route `bus` (any bus when it is -1; ST_OK when they all went
// out); the others are written all the same.
int sfpi_module_deselect__(int bus)
{
    int status = ST_OK;
    for (const deselect_write &w : board::port_deselect) {
        int rc = cpld_write(w.chip, w.reg, w.value);
        if (rc < 0 && (bus < 0 || w.bus == bus) && status == ST_OK)
            status = rc;
    }
    return status;
}

// Routes the port's module to its bank's bus.
int sfpi_module_select__(const bank &b, int port, int &bus)
{
    int rc = cpld_write(b.select_cpld, b.select, select_value(b, port));
    if (rc < 0)
        return rc;
    bus = b.bus;
    return ST_OK;
}

} // namespace

int module_path(int port, int &bus)
{
    const bank *b = find_bank(port);
    int deselected = sfpi_module_deselect__(b != nullptr ? b->bus : -1);
    if (b == nullptr)
        return board::port_bad_status;
    if (deselected < 0)
        return deselected;
    return sfpi_module_select__(*b, port, bus);
}

int deselect_modules()
{
    return sfpi_module_deselect__(-1);
}

int page_path(int port, const uint8_t *data, int &bus)
{
    if (data == nullptr)
        return ST_BAD_PARAM;
    if (vexa_sfpi_is_present(port) == 0)
        return ST_MISSING;
    return module_path(port, bus);
}

int signal_set(const bank &b, int16_t reg, int port, bool active_low, int value)
{
    uint8_t bit = bit_mask(b.bit(port));
    bool set_bit = (value != 0) != active_low;
    return cpld_modify(b.signals, reg, static_cast<uint8_t>(~bit), set_bit ? bit : 0);
}

int signal_get(const bank &b, int16_t reg, int port, bool active_low, int *value)
{
    int rc = cpld_read(b.signals, reg);
    if (rc < 0)
        return rc;
    bool bit_set = (rc & bit_mask(b.bit(port))) != 0;
    *value = bit_set != active_low ? 1 : 0;
    return ST_OK;
}

int reset_pulse(const bank &b, int port, int)
{
    int rc = reset_set(b, port, 1);
    if (rc < 0)
        return rc;
    return reset_set(b, port, 0);
}

namespace
{

const control *find_control(port_control c)
{
    int n = static_cast<int>(c);
    if (n < 0 || n >= control_count)
        return nullptr;
    return &controls[static_cast<std::size_t>(n)];
}

// The bank of a port that has the control, or the status that refuses it.
int controlled_bank(const control &c, int port, const bank *&b)
{
    b = find_bank(port);
    if (b == nullptr)
        return board::port_control_bad_status;
    if (c.covers == nullptr || !c.covers(*b))
        return ST_UNSUPPORTED;
    return ST_OK;
}

// One SMBus transaction with a device of the port's module, after selecting it.
template <class Transfer> int module_transfer(int port, Transfer transfer)
{
    int bus = -1;
    int rc = module_path(port, bus);
    if (rc < 0)
        return rc;
    return transfer(bus);
}

} // namespace

} // namespace port

extern "C" {

// The board's start-up writes, in order (on one model every QSFP module out
// of reset, on another none: its signals are set up by vexa_sysi_init);
// their results are not looked at.
HUX_API int vexa_sfpi_init(void)
{
    platform::cpld_write_all(board::sfpi_startup_writes);
    return ST_OK;
}

// Nothing to undo at shut-down.
HUX_API int vexa_sfpi_denit(void)
{
    return ST_OK;
}

HUX_API int vexa_sfpi_bitmap_get(hux_bitmap *ports)
{
    if (!port::bitmap_holds_ports(ports))
        return ST_BAD_PARAM;
    for (const port::bank &b : board::port_banks)
        for (int p = b.first; p < b.first + b.count; ++p)
            hux_bitmap_set(ports, p);
    return ST_OK;
}

HUX_API int vexa_sfpi_is_present(int port)
{
    const port::bank *b = port::find_bank(port);
    if (b == nullptr)
        return board::port_bad_status;
    int absent = 0;
    if (port::signal_get(*b, b->presence, port, false, &absent) < 0)
        return ST_INTERNAL;
    return absent ? 0 : 1;
}

HUX_API int vexa_sfpi_dev_readb(int port, uint8_t devaddr, uint8_t addr)
{
    return port::module_transfer(port,
                                 [&](int bus) { return vexa_i2c_readb(bus, devaddr, addr, 0); });
}

HUX_API int vexa_sfpi_dev_writeb(int port, uint8_t devaddr, uint8_t addr, uint8_t value)
{
    return port::module_transfer(
        port, [&](int bus) { return vexa_i2c_writeb(bus, devaddr, addr, value, 0); });
}

HUX_API int vexa_sfpi_dev_readw(int port, uint8_t devaddr, uint8_t addr)
{
    return port::module_transfer(port,
                                 [&](int bus) { return vexa_i2c_readw(bus, devaddr, addr, 0); });
}

HUX_API int vexa_sfpi_dev_writew(int port, uint8_t devaddr, uint8_t addr, uint16_t value)
{
    return port::module_transfer(
        port, [&](int bus) { return vexa_i2c_writew(bus, devaddr, addr, value, 0); });
}

HUX_API int vexa_sfpi_control_supported(int port, port_control control, int *supported)
{
    if (supported == nullptr)
        return ST_BAD_PARAM;
    const port::control *c = port::find_control(control);
    const port::bank *b = port::find_bank(port);
    *supported = c != nullptr && (c->supported_anywhere ||
                                  (b != nullptr && c->covers != nullptr && c->covers(*b)))
                     ? 1
                     : 0;
    return ST_OK;
}

HUX_API int vexa_sfpi_control_set(int port, port_control control, int value)
{
    const port::control *c = port::find_control(control);
    if (c == nullptr || c->set == nullptr)
        return ST_UNSUPPORTED;
    const port::bank *b = nullptr;
    int rc = port::controlled_bank(*c, port, b);
    if (rc < 0)
        return rc;
    return c->set(*b, port, value);
}

HUX_API int vexa_sfpi_control_get(int port, port_control control, int *value)
{
    const port::control *c = port::find_control(control);
    if (c == nullptr || c->get == nullptr)
        return ST_UNSUPPORTED;
    if (value == nullptr)
        return ST_BAD_PARAM;
    const port::bank *b = nullptr;
    int rc = port::controlled_bank(*c, port, b);
    if (rc < 0)
        return rc;
    return c->get(*b, port, value);
}

} // extern "C"

int vexa_sfpi_dev_modifyb(int port, uint8_t devaddr, uint8_t addr, uint8_t andmask, uint8_t ormask)
{
    int value = vexa_sfpi_dev_readb(port, devaddr, addr);
    if (value < 0)
        return value;
    return vexa_sfpi_dev_writeb(port, devaddr, addr,
                                static_cast<uint8_t>((value & andmask) | ormask));
}
