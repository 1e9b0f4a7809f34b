// Model-B optical ports, what is model B's own: the presence bitmap with its
// port-number swap, the port map, the byte-wise module EEPROM read that
// leaves the module selected, and the control table.
#include "port.hpp"

#include "board/ports.hpp"
#include "vexa/i2c.h"
#include "vexa/sfpi.h"
#include "vexa/status.h"

namespace
{

using port::bank;

// The presence bitmap pairs the ports 0-1, 2-3, ..., 30-31: its bit for
// CPLD bit p is the other member of p's pair (an odd number minus 1, an
// even number plus 1). The swap is its own inverse, so bitmap bit b and
// per-port number swapped(b) name the same cage.
constexpr int swapped(int port)
{
    return port % 2 != 0 ? port - 1 : port + 1;
}

static_assert(swapped(6) == 7 && swapped(7) == 6 && swapped(0) == 1 && swapped(31) == 30);

} // namespace

// Indexed by port_control value. Reset, its pulse and low-power mode are
// reported supported whatever the port number; set and get refuse a port
// outside the banks as unsupported.
// clang-format off
const port::control_table port::controls = {{
    //                       covers               set                         get                         any port
    /* RESET_PULSE     */ {has<&bank::reset>,    reset_pulse,                nullptr,                    true},
    /* RESET           */ {has<&bank::reset>,    reset_set,                  reset_get,                  true},
    /* RX_LOS          */ {nullptr,              nullptr,                    nullptr,                    false},
    /* TX_FAULT        */ {nullptr,              nullptr,                    nullptr,                    false},
    /* TX_DISABLE      */ {nullptr,              nullptr,                    nullptr,                    false},
    /* TX_DISABLE_LANE */ {nullptr,              nullptr,                    nullptr,                    false},
    /* LP_MODE         */ {has<&bank::lp_mode>,  signal_set<&bank::lp_mode>, signal_get<&bank::lp_mode>, true},
}};
// clang-format on

extern "C" {

HUX_API int vexa_sfpi_port_map(int port, int *mapped)
{
    if (mapped == nullptr)
        return ST_BAD_PARAM;
    *mapped = swapped(port);
    return ST_OK;
}

// Four reads, from the highest ports down: master registers 15 and 14, slave
// registers 5 and 4. Absence bits read 1. Bitmap bit swapped(p) carries
// CPLD bit p; bits 32 and above are not touched. The bitmap is changed only
// when every read succeeded.
HUX_API int vexa_sfpi_presence_bitmap_get(hux_bitmap *present)
{
    uint64_t absent = 0;
    int rc = port::read_bitmap_signal(present, &bank::presence, absent);
    if (rc < 0)
        return rc;
    for (const bank &b : board::port_banks)
        for (int p = b.first; p < b.first + b.count; ++p)
            hux_bitmap_mod(present, swapped(p), ((absent >> p) & 1u) == 0);
    return ST_OK;
}

// The 256 bytes of the module EEPROM from offset 0, one byte-data
// transaction each. An empty port is not touched. The module stays selected
// afterwards, as after byte access; the next port operation deselects it.
HUX_API int vexa_sfpi_eeprom_read(int port, uint8_t *data)
{
    int bus = -1;
    int rc = port::page_path(port, data, bus);
    if (rc < 0)
        return rc;
    return vexa_i2c_read(bus, board::module_eeprom_device, 0, VEXA_SFPI_PAGE_SIZE, data, 0);
}

} // extern "C"
