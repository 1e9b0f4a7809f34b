// Operations on a device behind multiplexers: select its path, run the bus
// operation, deselect the path, with the option bits that skip either step.
// A failed bus operation is reported with the device's name and leaves the
// path selected.
#include "vexa/i2c.h"

#include "vexalib_log.hpp"

namespace
{

int dev_mux_channels_select__(const i2c_device_record *dev, uint32_t options)
{
    if (options & I2C_OPT_MUX_PRESET)
        return 0;
    return vexa_i2c_dev_mux_channels_select(dev);
}

int dev_mux_channels_deselect__(const i2c_device_record *dev, uint32_t options)
{
    if (options & I2C_OPT_KEEP_MUX)
        return 0;
    return vexa_i2c_dev_mux_channels_deselect(dev);
}

// Selects the device's path, runs the bus operation and deselects the path.
// A failed operation is reported under the operation's name, as coming from
// the exported function that asked for it, and leaves the path selected;
// after a successful one, a failed deselection replaces the result.
template <typename Operation>
int on_device(const i2c_device_record *dev, uint32_t options, const char *caller, const char *what,
              Operation op)
{
    int rv = dev_mux_channels_select__(dev, options);
    if (rv < 0)
        return rv;
    int result = op();
    if (result < 0) {
        const int saved_errno = errno;
        hux_log_common(&__hux_log_vexalib__, HUX_LOG_FLAG_ERROR, nullptr, 0, caller, HUX_FILE_NAME,
                       __LINE__, "[vexalib] Device %s: %s() failed: %d", dev->name, what, result);
        errno = saved_errno;
        return result;
    }
    rv = dev_mux_channels_deselect__(dev, options);
    return rv < 0 ? rv : result;
}

} // namespace

extern "C" {

HUX_API int vexa_i2c_dev_read(const i2c_device_record *dev, uint8_t offset, int size, uint8_t *dst,
                              uint32_t options)
{
    return on_device(dev, options, __func__, "read", [&] {
        return (options & I2C_OPT_BLOCK_READ)
                   ? vexa_i2c_block_read(dev->bus, dev->address, offset, size, dst, options)
                   : vexa_i2c_read(dev->bus, dev->address, offset, size, dst, options);
    });
}

HUX_API int vexa_i2c_dev_write(const i2c_device_record *dev, uint8_t offset, int size,
                               const uint8_t *src, uint32_t options)
{
    return on_device(dev, options, __func__, "write", [&] {
        return vexa_i2c_write(dev->bus, dev->address, offset, size, src, options);
    });
}

HUX_API int vexa_i2c_dev_readb(const i2c_device_record *dev, uint8_t offset, uint32_t options)
{
    return on_device(dev, options, __func__, "readb",
                     [&] { return vexa_i2c_readb(dev->bus, dev->address, offset, options); });
}

HUX_API int vexa_i2c_dev_writeb(const i2c_device_record *dev, uint8_t offset, uint8_t value,
                                uint32_t options)
{
    return on_device(dev, options, __func__, "writeb", [&] {
        return vexa_i2c_writeb(dev->bus, dev->address, offset, value, options);
    });
}

HUX_API int vexa_i2c_dev_readw(const i2c_device_record *dev, uint8_t offset, uint32_t options)
{
    return on_device(dev, options, __func__, "readw",
                     [&] { return vexa_i2c_readw(dev->bus, dev->address, offset, options); });
}

HUX_API int vexa_i2c_dev_writew(const i2c_device_record *dev, uint8_t offset, uint16_t value,
                                uint32_t options)
{
    return on_device(dev, options, __func__, "writew", [&] {
        return vexa_i2c_writew(dev->bus, dev->address, offset, value, options);
    });
}

} // extern "C"
