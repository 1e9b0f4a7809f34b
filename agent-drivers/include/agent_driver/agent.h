/*
 * What the forwarding agent exports for the drivers it loads. A driver leaves
 * these undefined; they bind against the agent at load time.
 */
#ifndef AGENT_DRIVER_AGENT_H
#define AGENT_DRIVER_AGENT_H

#include "hux/api.h"

HUX_BEGIN_DECLS

/*
 * Which reports the drivers write to standard error: error reports when it is
 * at most 4, debug traces when it is at most 1.
 */
HUX_API extern unsigned int DEBUG_THRESHOLD;

/*
 * Creates a tap interface for a port of the virtual-ethernet driver. context
 * is null; tap_fd points at the tap descriptor field of the port record.
 * Returns 0 with an open descriptor in *tap_fd on which each write sends one
 * frame out of the interface, or a non-zero failure code.
 */
HUX_API int create_tap_iface(void *context, int *tap_fd);

HUX_END_DECLS

#endif
