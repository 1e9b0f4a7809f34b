/*
 * Status codes returned by every exported platform function that reports
 * success or failure: 0 (or a non-negative value carrying data) for success,
 * one of the negative codes below for failure.
 */
#ifndef VEXA_STATUS_H
#define VEXA_STATUS_H

enum vexa_status {
    ST_OK = 0,            /* success */
    ST_FAILED = -1,       /* a whole operation failed */
    ST_UNSUPPORTED = -10, /* a valid request this object cannot serve */
    ST_MISSING = -11,     /* the addressed file, device node or module is not there */
    ST_INVALID = -12,     /* object number or value outside the object tables */
    ST_INTERNAL = -13,    /* the hardware answered, but not usefully */
    ST_BAD_PARAM = -14,   /* bad argument to a helper */
    ST_I2C_FAILED = -15   /* addressing, setting up or transferring on an I2C device failed */
};

#endif
