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

// After a successful bus operation: the deselection's failure replaces the
// result.
int finish(const i2c_device_record *dev, uint32_t options, int result)
{
    int rv = dev_mux_channels_deselect__(dev, options);
    return rv < 0 ? rv : result;
}

} // namespace

extern "C" {

HUX_API int vexa_i2c_dev_read(const i2c_device_record *dev, uint8_t offset, int size, uint8_t *dst,
                              uint32_t options)
{
    int rv = dev_mux_channels_select__(dev, options);
    if (rv < 0)
        return rv;
    rv = (options & I2C_OPT_BLOCK_READ)
             ? vexa_i2c_block_read(dev->bus, dev->address, offset, size, dst, options)
             : vexa_i2c_read(dev->bus, dev->address, offset, size, dst, options);
    if (rv < 0) {
        VEXALIB_ERROR("Device %s: read() failed: %d", dev->name, rv);
        return rv;
    }
    return finish(dev, options, rv);
}

HUX_API int vexa_i2c_dev_write(const i2c_device_record *dev, uint8_t offset, int size,
                               const uint8_t *src, uint32_t options)
{
    int rv = dev_mux_channels_select__(dev, options);
    if (rv < 0)
        return rv;
    rv = vexa_i2c_write(dev->bus, dev->address, offset, size, src, options);
    if (rv < 0) {
        VEXALIB_ERROR("Device %s: write() failed: %d", dev->name, rv);
        return rv;
    }
    return finish(dev, options, rv);
}

HUX_API int vexa_i2c_dev_readb(const i2c_device_record *dev, uint8_t offset, uint32_t options)
{
    int rv = dev_mux_channels_select__(dev, options);
    if (rv < 0)
        return rv;
    rv = vexa_i2c_readb(dev->bus, dev->address, offset, options);
    if (rv < 0) {
        VEXALIB_ERROR("Device %s: readb() failed: %d", dev->name, rv);
        return rv;
    }
    return finish(dev, options, rv);
}

HUX_API int vexa_i2c_dev_writeb(const i2c_device_record *dev, uint8_t offset, uint8_t value,
                                uint32_t options)
{
    int rv = dev_mux_channels_select__(dev, options);
    if (rv < 0)
        return rv;
    rv = vexa_i2c_writeb(dev->bus, dev->address, offset, value, options);
    if (rv < 0) {
        VEXALIB_ERROR("Device %s: writeb() failed: %d", dev->name, rv);
        return rv;
    }
    return finish(dev, options, rv);
}

HUX_API int vexa_i2c_dev_readw(const i2c_device_record *dev, uint8_t offset, uint32_t options)
{
    int rv = dev_mux_channels_select__(dev, options);
    if (rv < 0)
        return rv;
    rv = vexa_i2c_readw(dev->bus, dev->address, offset, options);
    if (rv < 0) {
        VEXALIB_ERROR("Device %s: readw() failed: %d", dev->name, rv);
        return rv;
    }
    return finish(dev, options, rv);
}

HUX_API int vexa_i2c_dev_writew(const i2c_device_record *dev, uint8_t offset, uint16_t value,
                                uint32_t options)
{
    int rv = dev_mux_channels_select__(dev, options);
    if (rv < 0)
        return rv;
    rv = vexa_i2c_writew(dev->bus, dev->address, offset, value, options);
    if (rv < 0) {
        VEXALIB_ERROR("Device %s: writew() failed: %d", dev->name, rv);
        return rv;
    }
    return finish(dev, options, rv);
}

} // extern "C"
