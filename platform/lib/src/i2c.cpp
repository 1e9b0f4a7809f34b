// SMBus transactions on the Linux I2C character devices. Every operation
// opens /dev/i2c-N, configures address width, packet error checking and the
// slave address, transfers and closes; nothing is kept between calls.
#include "vexa/i2c.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

extern "C" {
#include <i2c/smbus.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
}

#include "vexa/file.h"
#include "vexa/internal/unique_fd.hpp"
#include "vexa/status.h"
#include "vexa/vexalib.h"
#include "vexalib_log.hpp"

namespace
{

static_assert(VEXA_I2C_BLOCK_SIZE == VEXALIB_CONFIG_I2C_BLOCK_SIZE);
static_assert(VEXA_I2C_BLOCK_SIZE <= I2C_SMBUS_BLOCK_MAX);

// A device may claim any count (0..255) in the first byte of a block answer,
// and the helpers copy that many bytes: their target holds every count.
constexpr int smbus_block_answer_max = 256;

using vexa::internal::unique_fd;

// The bus opened and configured for one operation, closed on every path out
// of it; when the open failed, get() is the open's status.
unique_fd bus_fd(int bus, uint8_t address, uint32_t options)
{
    return unique_fd(vexa_i2c_open(bus, address, options));
}

inline uint8_t reg_at(uint8_t offset, int i)
{
    return static_cast<uint8_t>((offset + i) & 0xFF);
}

} // namespace

extern "C" {

HUX_API int vexa_i2c_open(int bus, uint8_t address, uint32_t options)
{
    unique_fd fd(vexa_file_open(O_RDWR, 1, "/dev/i2c-%d", bus));
    if (!fd.valid())
        return fd.get();

    const bool ten_bit = (options & I2C_OPT_TEN_BIT) != 0;
    if (::ioctl(fd.get(), I2C_TENBIT, ten_bit ? 1UL : 0UL) < 0) {
        VEXALIB_ERROR("i2c-%d: failed to set %d bit mode", bus, ten_bit ? 10 : 7);
        return ST_I2C_FAILED;
    }
    const bool pec = (options & I2C_OPT_PEC) != 0;
    if (::ioctl(fd.get(), I2C_PEC, pec ? 1UL : 0UL) < 0) {
        VEXALIB_ERROR("i2c-%d: failed to set PEC mode %d", bus, pec ? 1 : 0);
        return ST_I2C_FAILED;
    }
    const bool force = (options & I2C_OPT_FORCE) != 0;
    if (::ioctl(fd.get(), force ? I2C_SLAVE_FORCE : I2C_SLAVE,
                static_cast<unsigned long>(address)) < 0) {
        VEXALIB_ERROR("i2c-%d: %s slave address 0x%x failed: %{errno}", bus,
                      force ? "forcing" : "setting", address, errno);
        return ST_I2C_FAILED;
    }
    // The caller owns the descriptor from here on.
    return fd.release();
}

HUX_API int vexa_i2c_read(int bus, uint8_t address, uint8_t offset, int size, uint8_t *dst,
                          uint32_t options)
{
    unique_fd fd = bus_fd(bus, address, options);
    if (!fd.valid())
        return fd.get();
    for (int i = 0; i < size; i++) {
        int v = i2c_smbus_read_byte_data(fd.get(), reg_at(offset, i));
        if (v < 0) {
            VEXALIB_ERROR("i2c-%d: reading address 0x%x, offset %d failed: %{errno}", bus, address,
                          offset + i, errno);
            return ST_I2C_FAILED;
        }
        dst[i] = static_cast<uint8_t>(v);
    }
    return ST_OK;
}

HUX_API int vexa_i2c_write(int bus, uint8_t address, uint8_t offset, int size, const uint8_t *src,
                           uint32_t options)
{
    unique_fd fd = bus_fd(bus, address, options);
    if (!fd.valid())
        return fd.get();
    for (int i = 0; i < size; i++) {
        if (i2c_smbus_write_byte_data(fd.get(), reg_at(offset, i), src[i]) < 0) {
            VEXALIB_ERROR("i2c-%d: writing address 0x%x, offset %d failed: %{errno}", bus, address,
                          offset + i, errno);
            return ST_I2C_FAILED;
        }
    }
    return ST_OK;
}

HUX_API int vexa_i2c_block_read(int bus, uint8_t address, uint8_t offset, int size, uint8_t *dst,
                                uint32_t options)
{
    unique_fd fd = bus_fd(bus, address, options);
    if (!fd.valid())
        return fd.get();
    const bool smbus_block = (options & I2C_OPT_SMBUS_BLOCK) != 0;
    int filled = 0;
    while (filled < size) {
        const int count = std::min(size - filled, VEXA_I2C_BLOCK_SIZE);
        // Whatever count the device claims, the helper's copy lands in a
        // buffer of our own; only an answer of exactly count bytes is stored.
        uint8_t answer[smbus_block_answer_max] = {};
        int received;
        if (smbus_block) {
            // The device sends the count; every chunk reads the same register.
            received = i2c_smbus_read_block_data(fd.get(), offset, answer);
        } else {
            received = i2c_smbus_read_i2c_block_data(fd.get(), offset, static_cast<uint8_t>(count),
                                                     answer);
            offset = reg_at(offset, count);
        }
        if (received != count) {
            // A transfer that went through with another count than asked
            // for left errno as it was: it is a protocol error, as the
            // kernel calls a block count out of range.
            if (received >= 0)
                errno = EPROTO;
            VEXALIB_ERROR("i2c-%d: reading address 0x%x, offset %d, size=%d failed: %{errno}", bus,
                          address, filled, count, errno);
            return ST_I2C_FAILED;
        }
        std::memcpy(dst + filled, answer, static_cast<size_t>(count));
        filled += count;
    }
    return ST_OK;
}

HUX_API int vexa_i2c_readb(int bus, uint8_t address, uint8_t offset, uint32_t options)
{
    uint8_t value = 0;
    int rv = vexa_i2c_read(bus, address, offset, 1, &value, options);
    return rv < 0 ? rv : value;
}

HUX_API int vexa_i2c_writeb(int bus, uint8_t address, uint8_t offset, uint8_t value,
                            uint32_t options)
{
    return vexa_i2c_write(bus, address, offset, 1, &value, options);
}

HUX_API int vexa_i2c_modifyb(int bus, uint8_t address, uint8_t offset, uint8_t and_mask,
                             uint8_t or_mask, uint32_t options)
{
    int v = vexa_i2c_readb(bus, address, offset, options);
    if (v < 0)
        return v;
    auto value = static_cast<uint8_t>(((v & and_mask) | or_mask) & 0xFF);
    return vexa_i2c_writeb(bus, address, offset, value, options);
}

HUX_API int vexa_i2c_readw(int bus, uint8_t address, uint8_t offset, uint32_t options)
{
    unique_fd fd = bus_fd(bus, address, options);
    if (!fd.valid())
        return fd.get();
    int v = i2c_smbus_read_word_data(fd.get(), offset);
    return v < 0 ? ST_FAILED : (v & 0xFFFF);
}

HUX_API int vexa_i2c_writew(int bus, uint8_t address, uint8_t offset, uint16_t value,
                            uint32_t options)
{
    unique_fd fd = bus_fd(bus, address, options);
    if (!fd.valid())
        return fd.get();
    return i2c_smbus_write_word_data(fd.get(), offset, value) < 0 ? ST_FAILED : ST_OK;
}

} // extern "C"
