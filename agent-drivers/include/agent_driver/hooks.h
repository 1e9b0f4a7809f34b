/*
 * The driver hook table of a forwarding-agent plug-in. The agent loads the
 * plug-in, looks up DRIVER_HOOKS and calls the hooks through it. Slots a
 * driver does not provide hold null pointers.
 *
 * Results are 0 for success and -1 for failure unless a hook says otherwise.
 * IPv4 addresses are in network byte order (first octet in the least
 * significant byte on little-endian hosts); MAC addresses are 6 bytes.
 */
#ifndef AGENT_DRIVER_HOOKS_H
#define AGENT_DRIVER_HOOKS_H

#include <stddef.h>
#include <stdint.h>

#include "hux/api.h"
#include "agent_driver/port_record.h"

HUX_BEGIN_DECLS

/* Prints the driver's arguments; always 0. */
typedef int (*agent_init_driver_fn)(void *context, int argc, char **argv);
/* Fills ports[0..n-1] with new records. *count: in the array's capacity, out n. */
typedef int (*agent_discover_ports_fn)(agent_port_record **ports, int *count);
/* Sends one Ethernet frame out of a port. */
typedef int (*agent_tx_pkt_fn)(agent_port_record *port, const uint8_t *frame, int length);
typedef int (*agent_start_rx_fn)(void *context, int value);
typedef int (*agent_stop_rx_fn)(void);
typedef int (*agent_add_l3_v4_interface_fn)(agent_port_record *port, const uint8_t *mac, int mtu,
                                            uint32_t ipv4, int *l3_intf_id);
typedef int (*agent_del_l3_interface_fn)(void *context, int l3_intf_id);
typedef int (*agent_add_l3_v4_next_hop_fn)(void *context, int l3_intf_id, const uint8_t *mac,
                                           int *next_hop_id);
typedef int (*agent_del_l3_next_hop_fn)(int next_hop_id);
typedef int (*agent_l3_v4_route_fn)(uint32_t prefix, uint32_t netmask, int next_hop_id);
/* A slot whose hook the drivers of this system do not provide. */
typedef void (*agent_unused_hook_fn)(void);

typedef struct driver_hooks_record {
    agent_init_driver_fn init_driver;                 /* 0 */
    agent_discover_ports_fn discover_ports;           /* 1 */
    agent_tx_pkt_fn tx_pkt;                           /* 2 */
    agent_start_rx_fn start_rx;                       /* 3 */
    agent_stop_rx_fn stop_rx;                         /* 4 */
    agent_unused_hook_fn unused5;                     /* 5 */
    agent_unused_hook_fn unused6;                     /* 6 */
    agent_add_l3_v4_interface_fn add_l3_v4_interface; /* 7 */
    agent_unused_hook_fn unused8;                     /* 8 */
    agent_del_l3_interface_fn del_l3_interface;       /* 9 */
    agent_add_l3_v4_next_hop_fn add_l3_v4_next_hop;   /* 10 */
    agent_del_l3_next_hop_fn del_l3_next_hop;         /* 11 */
    agent_l3_v4_route_fn add_l3_v4_route;             /* 12 */
    agent_l3_v4_route_fn del_l3_v4_route;             /* 13 */
    agent_unused_hook_fn unused14;                    /* 14 */
} driver_hooks_record;

#define AGENT_HOOK_SLOTS 15

AGENT_STATIC_ASSERT(sizeof(driver_hooks_record) == AGENT_HOOK_SLOTS * sizeof(void (*)(void)),
                    "the hook table has 15 slots");
AGENT_STATIC_ASSERT(offsetof(driver_hooks_record, stop_rx) == 4 * sizeof(void (*)(void)),
                    "stop_rx in slot 4");
AGENT_STATIC_ASSERT(offsetof(driver_hooks_record, add_l3_v4_interface) ==
                        7 * sizeof(void (*)(void)),
                    "add_l3_v4_interface in slot 7");
AGENT_STATIC_ASSERT(offsetof(driver_hooks_record, del_l3_interface) == 9 * sizeof(void (*)(void)),
                    "del_l3_interface in slot 9");
AGENT_STATIC_ASSERT(offsetof(driver_hooks_record, del_l3_v4_route) == 13 * sizeof(void (*)(void)),
                    "del_l3_v4_route in slot 13");

HUX_END_DECLS

#endif
