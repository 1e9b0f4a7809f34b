// Optical-module ports: what every switch model's port code shares.
//
// A model describes its ports in board/ports.hpp, in namespace board (row
// types in tarn/board_types.hpp):
//   port_banks               the port banks: a run of at most 8 ports whose
//                            signals are bits of the same CPLD registers and
//                            whose modules share an I2C bus;
//   port_deselect            the writes that deselect every module, each with
//                            the module bus whose routing it sets;
//   sfpi_startup_writes      the CPLD writes of vexa_sfpi_init, in order;
//   port_bad_status          the status of a port number outside the banks
//                            (presence, selection, module access);
//   port_control_bad_status  the same for control set and get.
// and defines its control table port::controls (which control reaches which
// banks, and how) in its own port source, with the handlers below or its
// own. port.cpp builds on these the model-independent half of the port
// interface: start-up, the port bitmap, presence of one port, byte and word
// access to a module's devices, and the control dispatch with its port
// checks. What is a model's own (its presence and other bitmaps, its page
// reads) uses module_path(), read_signal_bits() and store_port_words().
#pragma once

#include <array>
#include <cstdint>

#include "hux/bitmap.h"
#include "tarn/board_types.hpp"
#include "vexa/sfpi.h"

namespace port
{

using board_types::cpld;
using board_types::deselect_write;
using board_types::module_kind;
using board_types::no_reg;
using board_types::select_style;
using bank = board_types::port_bank;

// The bank of a port, or null for a port number outside the banks.
const bank *find_bank(int port);

// Port p of the banks at bit p.
uint64_t port_mask();

// True when the bitmap has words and valid bits for every port of the banks.
bool bitmap_holds_ports(const hux_bitmap *bitmap);

// Reads one signal register of every bank that has it, from the highest
// ports down, into a mask with port p at bit p (only the bank's own bits are
// taken). ST_OK, or the first failed read's status (nothing read after it).
int read_signal_bits(int16_t bank::*signal, uint64_t &bits);

// Stores a 64-port mask into the bitmap as 32-bit words, word 0 first, as
// far as the banks reach.
void store_port_words(hux_bitmap *bitmap, uint64_t bits);

// What every status bitmap does first: a bitmap that cannot hold every
// port gives ST_BAD_PARAM; then the signal of every bank is read as
// read_signal_bits() does, and a failed read gives ST_INTERNAL. The bitmap
// itself is not touched.
int read_bitmap_signal(const hux_bitmap *bitmap, int16_t bank::*signal, uint64_t &bits);

// Deselects every module, then routes the port's module to its bus. A port
// outside the banks gives the board's bad-port status after the
// deselection. A failed write of the deselection on the port's own bus or of
// the selection is returned and the port is not reported selected, so that
// no module transaction follows; a failed deselection of another bus does
// not concern this port's module.
int module_path(int port, int &bus);

// Deselects every module (all writes are made); ST_OK or the first failed
// write's status.
int deselect_modules();

// What every page read of a module does first: a missing buffer gives
// ST_BAD_PARAM; an empty port gives ST_MISSING without touching the I2C
// path (a port whose presence cannot be told is tried all the same, and
// module_path() refuses a bad port); then module_path().
int page_path(int port, const uint8_t *data, int &bus);

// ---- controls
//
// A control handler works on a port of a bank that has the control. A set
// handler returns the status of its write, a get handler the status of its
// read and stores the value only on success.
using set_handler = int (*)(const bank &b, int port, int value);
using get_handler = int (*)(const bank &b, int port, int *value);
using covers_fn = bool (*)(const bank &b);

struct control {
    covers_fn covers;        // the banks whose ports have the control; null: none
    set_handler set;         // null: control_set does not implement it
    get_handler get;         // null: control_get does not implement it
    bool supported_anywhere; // control_supported reports 1 whatever the port number
};

inline constexpr int control_count = PORT_CONTROL_LP_MODE + 1;
using control_table = std::array<control, control_count>;

// The model's control table, indexed by port_control value (defined in the
// model's own port source).
extern const control_table controls;

template <int16_t bank::*Signal> constexpr bool has(const bank &b)
{
    return b.*Signal != no_reg;
}

// A CPLD signal bit of the port: set or clear it, read it. Active-low
// signals (reset) are asserted by clearing the bit and read 1 when it is 0.
int signal_set(const bank &b, int16_t reg, int port, bool active_low, int value);
int signal_get(const bank &b, int16_t reg, int port, bool active_low, int *value);

template <int16_t bank::*Signal, bool ActiveLow = false>
int signal_set(const bank &b, int port, int value)
{
    return signal_set(b, b.*Signal, port, ActiveLow, value);
}

template <int16_t bank::*Signal, bool ActiveLow = false>
int signal_get(const bank &b, int port, int *value)
{
    return signal_get(b, b.*Signal, port, ActiveLow, value);
}

// Reset held (value non-zero) or released, and its state.
inline constexpr set_handler reset_set = signal_set<&bank::reset, true>;
inline constexpr get_handler reset_get = signal_get<&bank::reset, true>;
// Reset asserted, then released at once; the release is not tried when
// asserting fails.
int reset_pulse(const bank &b, int port, int value);

} // namespace port

// Read-modify-write of a byte of a module device: ((byte AND andmask) OR
// ormask) through vexa_sfpi_dev_readb and vexa_sfpi_dev_writeb; a failed
// read is returned without a write.
int vexa_sfpi_dev_modifyb(int port, uint8_t devaddr, uint8_t addr, uint8_t andmask, uint8_t ormask);
