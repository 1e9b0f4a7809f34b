/*
 * Optical-module port interface of a platform driver library (vexa_sfpi_*),
 * called by the platform-management core, and the port-control enumeration
 * that every switch model uses.
 *
 * Ports are numbered from 0. Results are the status codes of vexa/status.h
 * (ST_OK or a negative code) unless a result is named. Module selection
 * lives in the board's CPLDs and is shared by every port operation: callers
 * must not run two port operations at the same time.
 */
#ifndef VEXA_SFPI_H
#define VEXA_SFPI_H

#include <stdint.h>

#include "hux/api.h"
#include "hux/bitmap.h"

HUX_BEGIN_DECLS

/* Module control signals. The values are fixed by the interface with the
 * core. In C++ the enumeration takes any int, so that a control number the
 * library does not know can be passed and refused. */
#ifdef __cplusplus
#define VEXA_PORT_CONTROL_BASE : int
#else
#define VEXA_PORT_CONTROL_BASE
#endif
typedef enum port_control VEXA_PORT_CONTROL_BASE {
    /* set: the value is ignored; the module is put into reset and taken out again */
    PORT_CONTROL_RESET_PULSE = 0,
    /* 1 = module held in reset, 0 = module running */
    PORT_CONTROL_RESET = 1,
    /* 1 = receiver has lost signal */
    PORT_CONTROL_RX_LOS = 2,
    /* 1 = transmitter fault */
    PORT_CONTROL_TX_FAULT = 3,
    /* 1 = transmitter disabled (all lanes) */
    PORT_CONTROL_TX_DISABLE = 4,
    /* bits 0..7: 0 = enable, non-zero = disable; bits 8..15: lane from 1, 0 = all lanes */
    PORT_CONTROL_TX_DISABLE_LANE = 5,
    /* 1 = module in low-power mode */
    PORT_CONTROL_LP_MODE = 6
} port_control;
#undef VEXA_PORT_CONTROL_BASE

/* Bytes of a module EEPROM page read by vexa_sfpi_eeprom_read and
 * vexa_sfpi_dom_read. */
#define VEXA_SFPI_PAGE_SIZE 256

/* Start-up and shut-down of the port code. */
HUX_API int vexa_sfpi_init(void);
HUX_API int vexa_sfpi_denit(void);

/* Port bitmaps. The caller's bitmap must hold a bit for every port of the
 * switch (ST_BAD_PARAM otherwise, and the bitmap is left as it was).
 * vexa_sfpi_bitmap_get sets the bit of every port and leaves the others;
 * the presence bitmap has 1 for a port that holds a module, the RX-loss
 * bitmap 1 for an SFP+ receiver that has lost signal. A status register that
 * cannot be read gives ST_INTERNAL. */
HUX_API int vexa_sfpi_bitmap_get(hux_bitmap *ports);
HUX_API int vexa_sfpi_presence_bitmap_get(hux_bitmap *present);
HUX_API int vexa_sfpi_rx_los_bitmap_get(hux_bitmap *rx_los); /* switches with SFP+ ports */

/* 1 when the port holds a module, 0 when it is empty, or a negative status. */
HUX_API int vexa_sfpi_is_present(int port);

/* The 256 bytes of the module EEPROM (device 0x50) or of its diagnostics
 * page (device 0x51, switches with SFP+ ports) from offset 0. An empty port
 * gives ST_MISSING without touching the module's I2C path. */
HUX_API int vexa_sfpi_eeprom_read(int port, uint8_t *data);
HUX_API int vexa_sfpi_dom_read(int port, uint8_t *data); /* switches with SFP+ ports */

/* One SMBus transaction with a device inside the port's module, after the
 * module's I2C path has been selected; the module stays selected afterwards.
 * Presence is not checked. Reads return the byte (0..255) or word
 * (0..65535), or a negative status. */
HUX_API int vexa_sfpi_dev_readb(int port, uint8_t devaddr, uint8_t addr);
HUX_API int vexa_sfpi_dev_writeb(int port, uint8_t devaddr, uint8_t addr, uint8_t value);
HUX_API int vexa_sfpi_dev_readw(int port, uint8_t devaddr, uint8_t addr);
HUX_API int vexa_sfpi_dev_writew(int port, uint8_t devaddr, uint8_t addr, uint16_t value);

/* Stores 1 in *supported when the port has the control, else 0; ST_OK. */
HUX_API int vexa_sfpi_control_supported(int port, port_control control, int *supported);
/* Drive or read a control. A port number outside the switch, a control the
 * port does not have and a control the operation does not implement are
 * refused without touching the hardware. A failed read leaves *value as it
 * was.
 * PORT_CONTROL_TX_DISABLE of a QSFP port whose transmitter disable is a
 * module byte (model A: byte 86 of device 0x50, lane n in bit n-1) reads
 * that byte back: 1 when all four lanes are disabled, 0 when any lane may
 * transmit; the module is left selected, as after byte access. */
HUX_API int vexa_sfpi_control_set(int port, port_control control, int value);
HUX_API int vexa_sfpi_control_get(int port, port_control control, int *value);

/* Switches whose presence bitmap numbers the ports differently from the
 * per-port functions: the per-port number of bitmap bit `port`. */
HUX_API int vexa_sfpi_port_map(int port, int *mapped);

HUX_END_DECLS

#endif
