// Register access to the system, master and slave CPLDs. The functions of
// the three CPLDs differ only in the I2C address; the bus is the board's.
// Each call is exactly one support-library call with option flags 0.
#include "vexa/cpld.h"

#include "board/cpld.hpp"
#include "vexa/i2c.h"

namespace
{

int cpld_read__(uint8_t address, int reg)
{
    return vexa_i2c_readb(board::cpld_bus, address, static_cast<uint8_t>(reg), 0);
}

int cpld_write__(uint8_t address, int reg, uint8_t value)
{
    return vexa_i2c_writeb(board::cpld_bus, address, static_cast<uint8_t>(reg), value, 0);
}

int cpld_modify__(uint8_t address, int reg, uint8_t and_mask, uint8_t or_mask)
{
    return vexa_i2c_modifyb(board::cpld_bus, address, static_cast<uint8_t>(reg), and_mask, or_mask,
                            0);
}

} // namespace

extern "C" {

HUX_API int sys_cpld_read(int reg)
{
    return cpld_read__(board::sys_cpld_address, reg);
}

HUX_API int sys_cpld_write(int reg, uint8_t value)
{
    return cpld_write__(board::sys_cpld_address, reg, value);
}

HUX_API int sys_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask)
{
    return cpld_modify__(board::sys_cpld_address, reg, and_mask, or_mask);
}

HUX_API int master_cpld_read(int reg)
{
    return cpld_read__(board::master_cpld_address, reg);
}

HUX_API int master_cpld_write(int reg, uint8_t value)
{
    return cpld_write__(board::master_cpld_address, reg, value);
}

HUX_API int master_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask)
{
    return cpld_modify__(board::master_cpld_address, reg, and_mask, or_mask);
}

HUX_API int slave_cpld_read(int reg)
{
    return cpld_read__(board::slave_cpld_address, reg);
}

HUX_API int slave_cpld_write(int reg, uint8_t value)
{
    return cpld_write__(board::slave_cpld_address, reg, value);
}

HUX_API int slave_cpld_modify(int reg, uint8_t and_mask, uint8_t or_mask)
{
    return cpld_modify__(board::slave_cpld_address, reg, and_mask, or_mask);
}

} // extern "C"
