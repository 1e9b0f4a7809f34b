// The virtual-ethernet driver of the forwarding agent: every port is backed by
// a tap interface that the agent creates, and each frame the agent transmits
// on a port is written into that port's tap interface as one write.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "agent_driver/agent.h"
#include "agent_driver/port_record.h"
#include "agent_driver/veth.h"

#define REPORT_SOURCE "veth"
#include "../common/report.h"

int32_t vports = 4;

namespace
{

agent_veth_port_record *as_veth(agent_port_record *port)
{
    return reinterpret_cast<agent_veth_port_record *>(port);
}

constexpr int name_width = static_cast<int>(sizeof(agent_veth_port_record::name));
constexpr int tap_name_width = static_cast<int>(sizeof(agent_veth_port_record::tap_name));

} // namespace

int veth_init_driver(void *, int argc, char **argv)
{
    for (int i = 0; i < argc; ++i)
        std::printf("VETH_DRV:  arg %d = %s\n", i, argv[i]);
    return 0;
}

int veth_discover_ports(agent_port_record **ports, int *count)
{
    if (*count < vports) {
        REPORT_ERROR(" need to pre-allocate more ports: want %d got %d\n", vports, *count);
        return -1;
    }
    for (int i = 0; i < vports; ++i) {
        auto *port =
            static_cast<agent_veth_port_record *>(std::calloc(1, sizeof(agent_veth_port_record)));
        if (port == nullptr) {
            REPORT_ERROR("Out of mem allocating ports\n");
            return -1;
        }
        port->port = static_cast<uint16_t>(i + 1);
        const int result = create_tap_iface(nullptr, &port->tap_fd);
        if (result != 0) {
            REPORT_ERROR(" failed to create veth tap interface: %d\n", result);
            // Never handed to the agent, so it is still ours to release.
            std::free(port);
            return -1;
        }
        ports[i] = reinterpret_cast<agent_port_record *>(port);
        REPORT_DEBUG(" created port %.*s for port %.*s\n", tap_name_width, port->tap_name,
                     name_width, port->name);
    }
    *count = vports;
    return 0;
}

int veth_tx_pkt(agent_port_record *port, const uint8_t *frame, int length)
{
    agent_veth_port_record *record = as_veth(port);
    REPORT_DEBUG(" TX %d byte packet %.*s -> %.*s\n", length, name_width, record->name,
                 tap_name_width, record->tap_name);
    // A negative length would become a huge size_t and send memory beyond
    // the frame out of the interface.
    if (length < 0) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<int>(::write(record->tap_fd, frame, static_cast<size_t>(length)));
}

int veth_start_rx(void *, int)
{
    std::printf("VETH_DRV: Fake starting RX\n");
    return 0;
}

int veth_stop_rx(void)
{
    std::printf("VETH_DRV: Fake stoping RX\n");
    return 0;
}

constinit const driver_hooks_record DRIVER_HOOKS = {
    veth_init_driver,    // 0
    veth_discover_ports, // 1
    veth_tx_pkt,         // 2
    veth_start_rx,       // 3
    veth_stop_rx,        // 4
    nullptr,             // 5
    nullptr,             // 6
    nullptr,             // 7
    nullptr,             // 8
    nullptr,             // 9
    nullptr,             // 10
    nullptr,             // 11
    nullptr,             // 12
    nullptr,             // 13
    nullptr,             // 14
};
