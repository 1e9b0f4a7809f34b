/* The virtual chassis's preload library: what it offers the chassis of the
 * process it is loaded into (in-process transport) and how it reaches
 * chassis-sim from a program the launcher runs (relay transport).
 *
 * The library sits in LD_PRELOAD in front of umockdev's preload. It serves
 * the open(), ioctl(), read(), write() and close() calls on the simulated bus
 * nodes "/dev/i2c-N" and passes every other call on to the next library
 * (umockdev's, then the C library). The node files stay umockdev's: the
 * library opens the test-bed file that stands for the node, so that the
 * descriptor is a real one. */
#ifndef VEXA_SIM_PRELOAD_H
#define VEXA_SIM_PRELOAD_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VEXA_SIM_HOOKS_VERSION 3
#define VEXA_SIM_NO_NODE UINT64_MAX

/* Served on the calling thread by the chassis of the same process. Results
 * are 0 or more, or -errno. */
struct vexa_sim_hooks {
    unsigned version;
    /* "/dev/i2c-<bus>" is being opened: a handle (not 0) when the chassis
     * serves the bus in process, with the test-bed file of the node stored in
     * host_path; VEXA_SIM_NO_NODE when the test bed has no such node (the
     * open fails with ENOENT); 0 when the call is to go on to umockdev. */
    uint64_t (*bus_open)(int bus, char *host_path, size_t size);
    long (*bus_ioctl)(uint64_t handle, unsigned long request, unsigned long arg);
    long (*bus_read)(uint64_t handle, void *buf, size_t count);
    long (*bus_write)(uint64_t handle, const void *buf, size_t count);
    void (*bus_close)(uint64_t handle);
    /* A file under /sys has been opened for writing: its stores are
     * answered when it is closed. */
    void (*sysfs_opened)(const char *path);
    /* That file is being closed (the store is complete; the descriptor is
     * closed right after). */
    void (*sysfs_closed)(const char *path);
    /* A file other than a bus node has been opened by its absolute path,
     * with these flags (the chassis lists the files the code under test
     * opens). */
    void (*file_opened)(const char *path, int flags);
};

/* Exported by the preload library: the chassis of this process installs its
 * hooks (once; they stay for the life of the process). */
void vexa_sim_preload_install(const struct vexa_sim_hooks *hooks);
#define VEXA_SIM_PRELOAD_INSTALL "vexa_sim_preload_install"

/* Relay transport: chassis-sim sets these for the programs it runs. */
#define VEXA_SIM_RELAY_ENV "VEXA_SIM_RELAY" /* the launcher's socket */
#define VEXA_SIM_ROOT_ENV "UMOCKDEV_DIR"    /* the test bed (umockdev's own variable) */
/* The chassis's machine configuration (ONIE's machine.conf, with the
 * platform's onie_platform line), which vexa-platform reads when no
 * --machine-conf is given, as it reads /etc/machine.conf on a switch. */
#define VEXA_SIM_MACHINE_CONF_ENV "VEXA_MACHINE_CONF"
/* chassis-sim starts its command before the chassis is built: the library
 * holds the program before its main() on the descriptor this names until
 * the launcher sends the variables above ("NAME=value", each ended by a
 * NUL) and closes its end; a program that gets nothing ends with status
 * 127 (the launcher could not build the chassis). A number that is no open
 * descriptor holds nothing. */
#define VEXA_SIM_START_ENV "VEXA_SIM_START_FD"

#ifdef __cplusplus
}
#endif

#endif
