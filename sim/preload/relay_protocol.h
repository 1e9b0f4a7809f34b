/* The relay transport between a program that chassis-sim runs and the
 * launcher: one frame out and one frame back per request on a UNIX stream
 * socket, in the byte order of the host (both ends run on it).
 *
 * A request carries the caller's memory that the request reaches, as the
 * i2c-dev interface defines it (the argument of I2C_FUNCS, I2C_SMBUS with its
 * data, I2C_RDWR with its messages and buffers, the buffer of read() and
 * write()); the launcher resolves the pointers of the request against these
 * regions and sends back the regions it may have changed. */
#ifndef VEXA_SIM_RELAY_PROTOCOL_H
#define VEXA_SIM_RELAY_PROTOCOL_H

#include <stdint.h>

enum vexa_relay_op {
    VEXA_RELAY_IOCTL = 1,
    VEXA_RELAY_READ = 2,
    VEXA_RELAY_WRITE = 3,
    VEXA_RELAY_CLOSE = 4, /* no reply */
    /* A file under /sys that the client opened for writing is being closed:
     * the store is complete. One IN region: the file's path (no NUL). The
     * reply comes once the store has been answered, as a kernel driver's
     * store method has returned when close() does. */
    VEXA_RELAY_STORE = 5,
};

/* Largest frame either way: 42 I2C_RDWR messages of 8192 bytes and change. */
#define VEXA_RELAY_MAX_FRAME (1u << 20)
#define VEXA_RELAY_MAX_REGIONS 64u

struct vexa_relay_request {
    uint32_t length; /* bytes of the frame after this field */
    uint32_t op;
    uint64_t handle; /* the client's open node, numbered by the client */
    int32_t bus;
    uint32_t regions; /* struct vexa_relay_region entries that follow */
    uint64_t code;    /* ioctl request number */
    uint64_t arg;     /* ioctl argument word; read and write: the byte count */
};

#define VEXA_RELAY_IN 1u  /* the region's bytes follow its entry */
#define VEXA_RELAY_OUT 2u /* the reply carries the region's bytes back */

struct vexa_relay_region {
    uint64_t address; /* in the client */
    uint32_t length;
    uint32_t flags;
};

struct vexa_relay_reply {
    uint32_t length;  /* bytes of the frame after this field */
    uint32_t regions; /* the OUT regions follow, in request order, as bytes only */
    int64_t result;   /* 0 or more, or -errno */
};

#endif
