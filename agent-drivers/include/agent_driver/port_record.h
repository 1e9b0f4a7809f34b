/*
 * Port records that a forwarding-agent driver allocates in discover_ports and
 * hands to the agent. The agent owns them from then on and passes them back to
 * tx_pkt and add_l3_v4_interface. Each driver has its own layout; both start
 * with the port number and the port name, so the agent can fill the name of
 * any driver's port through either layout.
 */
#ifndef AGENT_DRIVER_PORT_RECORD_H
#define AGENT_DRIVER_PORT_RECORD_H

#include <stddef.h>
#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

/* The record as the hook table passes it: only the driver knows its layout. */
typedef struct agent_port_record agent_port_record;

/* Room for a port name that fits both layouts, terminating zero included. */
#define AGENT_PORT_NAME_SIZE 20

/* Port record of the debug driver: 36 bytes. */
typedef struct agent_debug_port_record {
    uint16_t port;         /* 0: port number, 1 for the first port */
    uint8_t reserved[6];   /* 2 */
    char name[20];         /* 8: port name, zero-terminated */
    int32_t l3_intf_id;    /* 28: L3 interface identifier */
    int32_t internal_port; /* 32: internal port number */
} agent_debug_port_record;

/* Port record of the virtual-ethernet driver: 52 bytes. */
typedef struct agent_veth_port_record {
    uint16_t port;       /* 0: port number, 1 for the first port */
    uint8_t reserved[6]; /* 2 */
    char name[24];       /* 8: port name, zero-terminated */
    char tap_name[16];   /* 32: tap interface name, zero-terminated */
    int32_t tap_fd;      /* 48: descriptor of the tap interface */
} agent_veth_port_record;

#ifdef __cplusplus
#define AGENT_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define AGENT_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

AGENT_STATIC_ASSERT(offsetof(agent_debug_port_record, port) == 0, "debug port number at 0");
AGENT_STATIC_ASSERT(offsetof(agent_debug_port_record, reserved) == 2, "debug padding at 2");
AGENT_STATIC_ASSERT(offsetof(agent_debug_port_record, name) == 8, "debug port name at 8");
AGENT_STATIC_ASSERT(offsetof(agent_debug_port_record, l3_intf_id) == 28, "debug L3 id at 28");
AGENT_STATIC_ASSERT(offsetof(agent_debug_port_record, internal_port) == 32,
                    "debug internal port at 32");
AGENT_STATIC_ASSERT(sizeof(agent_debug_port_record) == 36, "debug port record is 36 bytes");

AGENT_STATIC_ASSERT(offsetof(agent_veth_port_record, port) == 0, "veth port number at 0");
AGENT_STATIC_ASSERT(offsetof(agent_veth_port_record, reserved) == 2, "veth padding at 2");
AGENT_STATIC_ASSERT(offsetof(agent_veth_port_record, name) == 8, "veth port name at 8");
AGENT_STATIC_ASSERT(offsetof(agent_veth_port_record, tap_name) == 32, "veth tap name at 32");
AGENT_STATIC_ASSERT(offsetof(agent_veth_port_record, tap_fd) == 48, "veth tap descriptor at 48");
AGENT_STATIC_ASSERT(sizeof(agent_veth_port_record) == 52, "veth port record is 52 bytes");

AGENT_STATIC_ASSERT(AGENT_PORT_NAME_SIZE <= sizeof(((agent_debug_port_record *)0)->name) &&
                        AGENT_PORT_NAME_SIZE <= sizeof(((agent_veth_port_record *)0)->name),
                    "a shared port name fits both layouts");

HUX_END_DECLS

#endif
