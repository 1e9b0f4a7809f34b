/*
 * The virtual-ethernet driver: backs every port with a tap interface that the
 * agent creates (create_tap_iface); transmitted frames are written into it.
 */
#ifndef AGENT_DRIVER_VETH_H
#define AGENT_DRIVER_VETH_H

#include <stdint.h>

#include "hux/api.h"
#include "agent_driver/hooks.h"

HUX_BEGIN_DECLS

/* Number of ports to create; the agent may change it before discovery. */
HUX_API extern int32_t vports;

HUX_API extern const driver_hooks_record DRIVER_HOOKS;

HUX_API int veth_init_driver(void *context, int argc, char **argv);
HUX_API int veth_discover_ports(agent_port_record **ports, int *count);
/* One write of the whole frame: the bytes written, or -1 with errno set. */
HUX_API int veth_tx_pkt(agent_port_record *port, const uint8_t *frame, int length);
HUX_API int veth_start_rx(void *context, int value);
HUX_API int veth_stop_rx(void);

HUX_END_DECLS

#endif
