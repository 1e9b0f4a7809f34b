// I2C multiplexers: the channel tables of the PCA9547A and PCA9548A, channel
// selection on one multiplexer and the walk over a path of multiplexers.
#include "vexa/i2c.h"

#include "vexa/status.h"
#include "vexalib_log.hpp"

namespace
{

// Connects a device by writing one control byte to each multiplexer on its path. Tables built at
// compile time map channel numbers to control bytes; vexa_i2c_mux_select looks a channel up and
// writes its byte, and the other exported functions all end there. Paths are selected from the
// first slot to the last and deselected in reverse. A walk stops at its first failure and does not
// undo the writes already made.
constexpr int deselect_channel = -1;

// Channel -1 first, then channels 0 to 7; the seven spare entries are zero.
constexpr mux_driver_record make_driver(const char *name, uint8_t control_reg,
                                        uint8_t deselect_value, uint8_t (*value_of)(int))
{
    mux_driver_record d{name, control_reg, {}};
    d.channels[0] = {deselect_channel, deselect_value};
    for (int n = 0; n < 8; n++)
        d.channels[1 + n] = {n, value_of(n)};
    return d;
}

// PCA9547A: enable bit 3 plus the channel number (0x08..0x0F).
constexpr uint8_t pca9547a_value(int n)
{
    // Channel 3 gives 0x0B here, but 0x08 in pca9548_value.
    return static_cast<uint8_t>(0x08 + n);
}
// PCA9548A: one bit per channel (0x01..0x80).
constexpr uint8_t pca9548_value(int n)
{
    return static_cast<uint8_t>(1u << n);
}

// A shared path, when set, takes precedence over the device's own.
const mux_channel_path &device_path(const i2c_device_record &dev)
{
    return dev.shared_path != nullptr ? *dev.shared_path : dev.path;
}

} // namespace

extern "C" {

constinit const mux_driver_record vexa_i2c_mux_driver_pca9547a =
    make_driver("PCA9547A", 0x00, 0x00, pca9547a_value);
constinit const mux_driver_record vexa_i2c_mux_driver_pca9548 =
    make_driver("PCA9548A", 0x00, 0x00, pca9548_value);

HUX_API int vexa_i2c_mux_select(const mux_device_record *mux, int channel)
{
    const mux_driver_record *drv = mux->driver;
    const mux_channel_value *entry = nullptr;
    // The first match must win: the zeroed spare entries also carry channel 0, with value 0x00,
    // and the real channel 0 stands before them.
    for (const mux_channel_value &e : drv->channels) {
        if (e.channel == channel) {
            entry = &e;
            break;
        }
    }
    // Channel 8, for example, has no entry and is refused before any bus traffic.
    if (entry == nullptr)
        return ST_BAD_PARAM;

    VEXALIB_VERBOSE("i2c_mux_select: Selecting channel %2d on device '%s'  [ bus=%d addr=0x%x "
                    "offset=0x%x value=0x%x ]...",
                    channel, mux->name, mux->bus, mux->address, drv->control_reg, entry->value);
    int rv = vexa_i2c_writeb(mux->bus, mux->address, drv->control_reg, entry->value, 0);
    if (rv < 0)
        VEXALIB_ERROR("i2c_mux_select: Selecting channel %2d on device '%s'  [ bus=%d addr=0x%x "
                      "offset=0x%x value=0x%x ] failed: %d",
                      channel, mux->name, mux->bus, mux->address, drv->control_reg, entry->value,
                      rv);
    return rv;
}

HUX_API int vexa_i2c_mux_deselect(const mux_device_record *mux)
{
    return vexa_i2c_mux_select(mux, deselect_channel);
}

HUX_API int vexa_i2c_mux_channel_select(const mux_channel_ref *ref)
{
    return vexa_i2c_mux_select(ref->mux, ref->channel);
}

HUX_API int vexa_i2c_mux_channel_deselect(const mux_channel_ref *ref)
{
    // The channel in ref plays no part: the value written is the multiplexer's entry for channel
    // -1.
    return vexa_i2c_mux_deselect(ref->mux);
}

HUX_API int vexa_i2c_mux_channels_select(const mux_channel_path *path)
{
    // A later multiplexer may be reachable only through the channel an earlier one has opened, so
    // slot order matters. An empty slot is skipped and does not end the path.
    for (int i = 0; i < MUX_CHANNEL_PATH_SLOTS; i++) {
        const mux_channel_ref &ref = path->slots[i];
        if (ref.mux == nullptr)
            continue;
        int rv = vexa_i2c_mux_channel_select(&ref);
        if (rv < 0)
            return rv;
    }
    return ST_OK;
}

HUX_API int vexa_i2c_mux_channels_deselect(const mux_channel_path *path)
{
    // Closing an earlier multiplexer first could cut the later ones off before they are
    // deselected.
    for (int i = MUX_CHANNEL_PATH_SLOTS - 1; i >= 0; i--) {
        const mux_channel_ref &ref = path->slots[i];
        if (ref.mux == nullptr)
            continue;
        int rv = vexa_i2c_mux_channel_deselect(&ref);
        if (rv < 0)
            return rv;
    }
    return ST_OK;
}

HUX_API int vexa_i2c_dev_mux_channels_select(const i2c_device_record *dev)
{
    return vexa_i2c_mux_channels_select(&device_path(*dev));
}

HUX_API int vexa_i2c_dev_mux_channels_deselect(const i2c_device_record *dev)
{
    return vexa_i2c_mux_channels_deselect(&device_path(*dev));
}

} // extern "C"
