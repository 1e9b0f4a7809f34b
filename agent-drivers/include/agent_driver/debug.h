/*
 * The debug driver: invents fake_ports ports and answers every request by
 * printing what it was asked to do. Nothing reaches any hardware.
 */
#ifndef AGENT_DRIVER_DEBUG_H
#define AGENT_DRIVER_DEBUG_H

#include <stdint.h>

#include "hux/api.h"
#include "agent_driver/hooks.h"

HUX_BEGIN_DECLS

/* Number of ports that discovery invents; the agent may change it first. */
HUX_API extern int32_t fake_ports;
/* Internal number of the first port; port i (from 0) gets internal_offset + i. */
HUX_API extern int32_t internal_offset;

HUX_API extern const driver_hooks_record DRIVER_HOOKS;

HUX_API int debug_init_driver(void *context, int argc, char **argv);
HUX_API int debug_discover_ports(agent_port_record **ports, int *count);
HUX_API int debug_tx_pkt(agent_port_record *port, const uint8_t *frame, int length);
HUX_API int debug_start_rx(void *context, int value);
HUX_API int debug_stop_rx(void);
HUX_API int debug_add_l3_v4_interface(agent_port_record *port, const uint8_t *mac, int mtu,
                                      uint32_t ipv4, int *l3_intf_id);
HUX_API int debug_del_l3_interface(void *context, int l3_intf_id);
HUX_API int debug_add_l3_v4_next_hop(void *context, int l3_intf_id, const uint8_t *mac,
                                     int *next_hop_id);
HUX_API int debug_del_l3_next_hop(int next_hop_id);
HUX_API int debug_add_l3_v4_route(uint32_t prefix, uint32_t netmask, int next_hop_id);
HUX_API int debug_del_l3_v4_route(uint32_t prefix, uint32_t netmask, int next_hop_id);

HUX_END_DECLS

#endif
