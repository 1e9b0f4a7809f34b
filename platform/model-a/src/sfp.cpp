// Model-A optical ports, what is model A's own: the presence and RX-loss
// bitmaps, the module EEPROM and diagnostics-page reads, the
// transmitter disable of QSFP modules through byte 86 of their EEPROM
// device, and the control table.
#include "port.hpp"

#include "board/ports.hpp"
#include "board/sfp.hpp"
#include "vexa/i2c.h"
#include "vexa/sfpi.h"
#include "vexa/status.h"

namespace
{

using port::bank;
using port::module_kind;

// The 256 bytes of a module device from offset 0: an empty port is not
// touched; the module is deselected before and after the block read, whose
// status is the result.
int sfpi_data_read__(int port, uint8_t devaddr, uint8_t *data)
{
    int bus = -1;
    int rc = port::page_path(port, data, bus);
    if (rc < 0)
        return rc;
    rc = vexa_i2c_block_read(bus, devaddr, 0, VEXA_SFPI_PAGE_SIZE, data, 0);
    (void)port::deselect_modules(); // the block read's status is the result
    return rc;
}

// 1 when every lane is set in the transmitter-disable byte.
int qsfp_tx_disabled(int byte)
{
    return (byte & board::qsfp_tx_disable_all_lanes) == board::qsfp_tx_disable_all_lanes ? 1 : 0;
}

int qsfp_tx_disable_write(int port, int disable)
{
    return vexa_sfpi_dev_writeb(port, board::module_eeprom_device, board::qsfp_tx_disable_byte,
                                disable ? board::qsfp_tx_disable_all_lanes : 0x00);
}

// SFP+ ports: the slave-CPLD bit. QSFP ports: all four lanes of byte 86.
int tx_disable_set(const bank &b, int port, int value)
{
    if (b.kind == module_kind::sfp)
        return port::signal_set<&bank::tx_disable>(b, port, value);
    return qsfp_tx_disable_write(port, value);
}

// SFP+ ports: the slave-CPLD bit. QSFP ports: byte 86 read back from the
// module (selected as for byte access, and left selected); the transmitter
// counts as disabled (1) only when all four lanes are disabled, so that a
// module with some lanes still sending reads 0. A failed read returns its
// status and leaves the value untouched.
int tx_disable_get(const bank &b, int port, int *value)
{
    if (b.kind == module_kind::sfp)
        return port::signal_get<&bank::tx_disable>(b, port, value);
    int byte = vexa_sfpi_dev_readb(port, board::module_eeprom_device, board::qsfp_tx_disable_byte);
    if (byte < 0)
        return byte;
    *value = qsfp_tx_disabled(byte);
    return ST_OK;
}

// Lane 0: all four lanes at once. Lane n from 1: bit n-1 of byte 86 alone. A
// lane above 8 names no bit of the byte: it is read and written back as it was.
int tx_disable_lane_set(const bank &, int port, int value)
{
    int lane = (value >> 8) & 0xFF;
    int disable = value & 0xFF;
    if (lane == 0)
        return qsfp_tx_disable_write(port, disable);
    uint8_t bit = lane <= board::qsfp_lane_bits ? static_cast<uint8_t>(1u << (lane - 1)) : 0;
    return vexa_sfpi_dev_modifyb(port, board::module_eeprom_device, board::qsfp_tx_disable_byte,
                                 static_cast<uint8_t>(~bit), disable ? bit : 0);
}

constexpr bool any_bank(const bank &)
{
    return true;
}

constexpr bool qsfp_bank(const bank &b)
{
    return b.kind == module_kind::qsfp;
}

} // namespace

// Indexed by port_control value.
// clang-format off
const port::control_table port::controls = {{
    //                       covers               set                         get                         any port
    /* RESET_PULSE     */ {has<&bank::reset>,    reset_pulse,                nullptr,                    false},
    /* RESET           */ {has<&bank::reset>,    reset_set,                  reset_get,                  false},
    /* RX_LOS          */ {has<&bank::rx_los>,   nullptr,                    signal_get<&bank::rx_los>,  false},
    /* TX_FAULT        */ {has<&bank::tx_fault>, nullptr,                    signal_get<&bank::tx_fault>, false},
    /* TX_DISABLE      */ {any_bank,             tx_disable_set,             tx_disable_get,             true},
    /* TX_DISABLE_LANE */ {qsfp_bank,            tx_disable_lane_set,        nullptr,                    false},
    /* LP_MODE         */ {has<&bank::lp_mode>,  signal_set<&bank::lp_mode>, signal_get<&bank::lp_mode>, false},
}};
// clang-format on

extern "C" {

// Seven reads, from the highest ports down: master register 12 and slave
// registers 7 and 6 for ports 32..53, then slave registers 5..2 for ports
// 0..31. Absence bits read 1; bits of no port (54..63) are 0. The bitmap is
// changed only when every read succeeded.
HUX_API int vexa_sfpi_presence_bitmap_get(hux_bitmap *present)
{
    uint64_t absent = 0;
    int rc = port::read_bitmap_signal(present, &bank::presence, absent);
    if (rc < 0)
        return rc;
    port::store_port_words(present, ~absent & port::port_mask());
    return ST_OK;
}

// Six reads, slave registers 19 and 18 for ports 32..47, then 17..14 for
// ports 0..31; the QSFP ports always read 0. The bitmap is changed only when
// every read succeeded.
HUX_API int vexa_sfpi_rx_los_bitmap_get(hux_bitmap *rx_los)
{
    uint64_t loss = 0;
    int rc = port::read_bitmap_signal(rx_los, &bank::rx_los, loss);
    if (rc < 0)
        return rc;
    port::store_port_words(rx_los, loss);
    return ST_OK;
}

HUX_API int vexa_sfpi_eeprom_read(int port, uint8_t *data)
{
    return sfpi_data_read__(port, board::module_eeprom_device, data);
}

HUX_API int vexa_sfpi_dom_read(int port, uint8_t *data)
{
    return sfpi_data_read__(port, board::module_dom_device, data);
}

} // extern "C"
