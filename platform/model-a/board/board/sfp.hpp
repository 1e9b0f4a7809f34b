// What model A's own port code (src/sfp.cpp) reads besides the port banks:
// the diagnostics device of SFP+ modules and the transmitter-disable byte of
// QSFP modules.
#pragma once

#include <cstdint>

namespace board
{

// The diagnostics page of an SFP+ module (SFF-8472: device 0x51).
inline constexpr uint8_t module_dom_device = 0x51;

// Byte 86 of a QSFP module's device 0x50: transmitter disable, lane n in
// bit n-1, lanes 1..4.
inline constexpr uint8_t qsfp_tx_disable_byte = 86;
inline constexpr uint8_t qsfp_tx_disable_all_lanes = 0x0F;
inline constexpr int qsfp_lane_bits = 8; // lanes 1..8 name bits 0..7 of the byte

} // namespace board
