/*
 * I2C access on the Linux I2C character devices /dev/i2c-N by SMBus
 * transactions, chunked block reads, and channel selection on the I2C
 * multiplexers (PCA9547A, PCA9548A) between the CPU's bus and a device.
 *
 * Every call stands alone: it opens the bus device, sets address width,
 * packet error checking and slave address, transfers and closes again.
 * Results are the ST_* codes of "vexa/status.h" unless noted otherwise.
 */
#ifndef VEXA_I2C_H
#define VEXA_I2C_H

#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

/* Option bits. Every layer passes the caller's option word down unchanged
 * and looks only at its own bits. */
#define I2C_OPT_TEN_BIT 0x01u    /* vexa_i2c_open: 10-bit slave addressing */
#define I2C_OPT_FORCE 0x02u      /* vexa_i2c_open: claim the address even if a driver holds it */
#define I2C_OPT_PEC 0x04u        /* vexa_i2c_open: SMBus packet error checking */
#define I2C_OPT_KEEP_MUX 0x08u   /* device operations: leave the path selected afterwards */
#define I2C_OPT_MUX_PRESET 0x10u /* device operations: do not select the path first */
#define I2C_OPT_BLOCK_READ 0x20u /* vexa_i2c_dev_read: use vexa_i2c_block_read */
#define I2C_OPT_SMBUS_BLOCK                                                                        \
    0x40u /* vexa_i2c_block_read: SMBus block reads (device sends the count) */

/* Bytes moved by one block transaction. */
#define VEXA_I2C_BLOCK_SIZE 32

#define MUX_DRIVER_CHANNELS 16
#define MUX_CHANNEL_PATH_SLOTS 8

/* One entry of a multiplexer's channel table: the value written into the
 * control register to select the channel. Channel -1 deselects. */
typedef struct mux_channel_value {
    int32_t channel;
    uint8_t value;
} mux_channel_value;

/* One type of multiplexer chip. */
typedef struct mux_driver_record {
    const char *name;
    uint8_t control_reg;
    mux_channel_value channels[MUX_DRIVER_CHANNELS];
} mux_driver_record;

/* One multiplexer on a bus. */
typedef struct mux_device_record {
    const char *name;
    int32_t bus;
    uint8_t address;
    const mux_driver_record *driver;
} mux_device_record;

/* A channel on one multiplexer; a null multiplexer marks an empty slot. */
typedef struct mux_channel_ref {
    const mux_device_record *mux;
    int32_t channel;
} mux_channel_ref;

/* The multiplexers between the CPU and a device, nearest the CPU first. */
typedef struct mux_channel_path {
    mux_channel_ref slots[MUX_CHANNEL_PATH_SLOTS];
} mux_channel_path;

/* One device behind multiplexers. A non-null shared path replaces the
 * embedded one. */
typedef struct i2c_device_record {
    const char *name;
    mux_channel_path path;
    const mux_channel_path *shared_path;
    int32_t bus;
    uint8_t address;
} i2c_device_record;

HUX_API extern const mux_driver_record vexa_i2c_mux_driver_pca9547a;
HUX_API extern const mux_driver_record vexa_i2c_mux_driver_pca9548;

/* Bus operations. */
HUX_API int vexa_i2c_open(int bus, uint8_t address, uint32_t options);
HUX_API int vexa_i2c_read(int bus, uint8_t address, uint8_t offset, int size, uint8_t *dst,
                          uint32_t options);
HUX_API int vexa_i2c_block_read(int bus, uint8_t address, uint8_t offset, int size, uint8_t *dst,
                                uint32_t options);
HUX_API int vexa_i2c_write(int bus, uint8_t address, uint8_t offset, int size, const uint8_t *src,
                           uint32_t options);
HUX_API int vexa_i2c_readb(int bus, uint8_t address, uint8_t offset, uint32_t options);
HUX_API int vexa_i2c_writeb(int bus, uint8_t address, uint8_t offset, uint8_t value,
                            uint32_t options);
HUX_API int vexa_i2c_modifyb(int bus, uint8_t address, uint8_t offset, uint8_t and_mask,
                             uint8_t or_mask, uint32_t options);
HUX_API int vexa_i2c_readw(int bus, uint8_t address, uint8_t offset, uint32_t options);
HUX_API int vexa_i2c_writew(int bus, uint8_t address, uint8_t offset, uint16_t value,
                            uint32_t options);

/* Multiplexers and paths. */
HUX_API int vexa_i2c_mux_select(const mux_device_record *mux, int channel);
HUX_API int vexa_i2c_mux_deselect(const mux_device_record *mux);
HUX_API int vexa_i2c_mux_channel_select(const mux_channel_ref *ref);
HUX_API int vexa_i2c_mux_channel_deselect(const mux_channel_ref *ref);
HUX_API int vexa_i2c_mux_channels_select(const mux_channel_path *path);
HUX_API int vexa_i2c_mux_channels_deselect(const mux_channel_path *path);
HUX_API int vexa_i2c_dev_mux_channels_select(const i2c_device_record *dev);
HUX_API int vexa_i2c_dev_mux_channels_deselect(const i2c_device_record *dev);

/* Device operations: select the path, run the bus operation, deselect. */
HUX_API int vexa_i2c_dev_read(const i2c_device_record *dev, uint8_t offset, int size, uint8_t *dst,
                              uint32_t options);
HUX_API int vexa_i2c_dev_write(const i2c_device_record *dev, uint8_t offset, int size,
                               const uint8_t *src, uint32_t options);
HUX_API int vexa_i2c_dev_readb(const i2c_device_record *dev, uint8_t offset, uint32_t options);
HUX_API int vexa_i2c_dev_writeb(const i2c_device_record *dev, uint8_t offset, uint8_t value,
                                uint32_t options);
HUX_API int vexa_i2c_dev_readw(const i2c_device_record *dev, uint8_t offset, uint32_t options);
HUX_API int vexa_i2c_dev_writew(const i2c_device_record *dev, uint8_t offset, uint16_t value,
                                uint32_t options);

HUX_END_DECLS

#endif
