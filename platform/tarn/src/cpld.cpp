// Register access to the system, master and slave CPLDs. The functions of
// the three CPLDs differ only in the I2C address; the bus is the board's.
// Each call is exactly one support-library call with option flags 0.
#include "vexa/cpld.h"

#include "board/cpld.hpp"
#include "cpld_chip.hpp"
#include "vexa/i2c.h"

namespace
{

int read_at(uint8_t address, int reg)
{
    return vexa_i2c_readb(board::cpld_bus, address, static_cast<uint8_t>(reg), 0);
}

int write_at(uint8_t address, int reg, uint8_t value)
{
    return vexa_i2c_writeb(board::cpld_bus, address, static_cast<uint8_t>(reg), value, 0);
}

int modify_at(uint8_t address, int reg, uint8_t and_mask, uint8_t or_mask)
{
    return vexa_i2c_modifyb(board::cpld_bus, address, static_cast<uint8_t>(reg), and_mask, or_mask,
                            0);
}

} // namespace

namespace platform
{

int cpld_read(board_types::cpld chip, int reg)
{
    return chip == board_types::cpld::master ? master_cpld_read(reg) : slave_cpld_read(reg);
}

int cpld_write(board_types::cpld chip, int reg, uint8_t value)
{
    return chip == board_types::cpld::master ? master_cpld_write(reg, value)
                                             : slave_cpld_write(reg, value);
}

int cpld_modify(board_types::cpld chip, int reg, uint8_t and_mask, uint8_t or_mask)
{
    return chip == board_types::cpld::master ? master_cpld_modify(reg, and_mask, or_mask)
                                             : slave_cpld_modify(reg, and_mask, or_mask);
}

void cpld_write_all(std::span<const board_types::cpld_write_row> writes)
{
    for (const board_types::cpld_write_row &w : writes)
        (void)cpld_write(w.chip, w.reg, w.value);
}

} // namespace platform

extern "C" {

HUX_API int sys_cpld_read(int reg)
{
    return read_at(board::sys_cpld_address, reg);
}

HUX_API int sys_cpld_write(int reg, uint8_t value)
{
    return write_at(board::sys_cpld_address, reg, value);
}

HUX_API int sys_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask)
{
    return modify_at(board::sys_cpld_address, reg, and_mask, or_mask);
}

HUX_API int master_cpld_read(int reg)
{
    return read_at(board::master_cpld_address, reg);
}

HUX_API int master_cpld_write(int reg, uint8_t value)
{
    return write_at(board::master_cpld_address, reg, value);
}

HUX_API int master_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask)
{
    return modify_at(board::master_cpld_address, reg, and_mask, or_mask);
}

HUX_API int slave_cpld_read(int reg)
{
    return read_at(board::slave_cpld_address, reg);
}

HUX_API int slave_cpld_write(int reg, uint8_t value)
{
    return write_at(board::slave_cpld_address, reg, value);
}

HUX_API int slave_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask)
{
    return modify_at(board::slave_cpld_address, reg, and_mask, or_mask);
}

} // extern "C"
