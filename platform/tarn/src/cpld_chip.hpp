// The master and slave CPLDs by chip, for the board tables that name one
// (port banks, deselection, start-up writes): each call is the chip's
// exported register access.
#pragma once

#include <cstdint>
#include <span>

#include "tarn/board_types.hpp"

namespace platform
{

// The register value 0..255 or a negative status.
int cpld_read(board_types::cpld chip, int reg);
int cpld_write(board_types::cpld chip, int reg, uint8_t value);
int cpld_modify(board_types::cpld chip, int reg, uint8_t and_mask, uint8_t or_mask);

// Every write of the table, in order; their results are not looked at.
void cpld_write_all(std::span<const board_types::cpld_write_row> writes);

} // namespace platform
