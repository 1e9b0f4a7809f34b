// The debug driver of the forwarding agent: no hardware behind it. It invents
// fake_ports ports and answers every request by printing what it was asked to
// do on standard output.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "agent_driver/debug.h"
#include "agent_driver/port_record.h"

// The report macros expand this name where they are used, so it has to be defined before the first
// REPORT_ERROR in this file.
#define REPORT_SOURCE "debug_drv"
#include "../common/report.h"

// Read again on each discovery, both for the capacity check and as the loop bound, so a change
// affects only later discoveries.
int32_t fake_ports = 4;
int32_t internal_offset = 100;

namespace
{

// Identifier of the next L3 next hop; identifiers are never reused.
constinit int next_hop_counter = 0;

// Two 6-byte MAC addresses plus the 2-byte EtherType: 6 + 6 + 2 = 14.
constexpr int ethernet_header_length = 14;

// The cast is unchecked, so the port must be a record that debug_discover_ports allocated; a
// record with another driver's layout would be misread past the name.
agent_debug_port_record *as_debug(agent_port_record *port)
{
    return reinterpret_cast<agent_debug_port_record *>(port);
}

// A port name is zero-terminated text inside its field.
constexpr int name_width = static_cast<int>(sizeof(agent_debug_port_record::name));

// Octets of an IPv4 address in network byte order: memory order, which on the
// little-endian target starts at the least significant byte.
struct octets {
    unsigned a, b, c, d;
};

octets octets_of(uint32_t address)
{
    return {address & 0xffU, (address >> 8) & 0xffU, (address >> 16) & 0xffU,
            (address >> 24) & 0xffU};
}

} // namespace

int debug_init_driver(void *, int argc, char **argv)
{
    for (int i = 0; i < argc; ++i)
        std::printf("DEBUG_DRV:  arg %d = %s\n", i, argv[i]);
    return 0;
}

int debug_discover_ports(agent_port_record **ports, int *count)
{
    // Checked before anything is allocated, because the loop writes ports[0] to ports[fake_ports -
    // 1]. With the default of 4, a capacity of 3 is refused and *count stays 3.
    if (*count < fake_ports) {
        REPORT_ERROR(" need to pre-allocate more ports: want %d got %d\n", fake_ports, *count);
        return -1;
    }
    for (int i = 0; i < fake_ports; ++i) {
        // The zeroed memory makes the name an empty string until someone fills it in, so printing
        // it early is well defined.
        auto *port =
            static_cast<agent_debug_port_record *>(std::calloc(1, sizeof(agent_debug_port_record)));
        if (port == nullptr) {
            REPORT_ERROR("Out of mem allocating ports\n");
            return -1;
        }
        // Port numbers count from 1 but internal numbers from the offset itself: with the
        // defaults, i = 0 gives port 1 and internal 100, i = 3 gives port 4 and internal 103.
        port->port = static_cast<uint16_t>(i + 1);
        port->internal_port = internal_offset + i;
        ports[i] = reinterpret_cast<agent_port_record *>(port);
    }
    *count = fake_ports;
    return 0;
}

int debug_tx_pkt(agent_port_record *port, const uint8_t *frame, int length)
{
    const char *name = as_debug(port)->name;
    // A frame too short for the Ethernet header has no addresses or EtherType
    // to show; nothing beyond its length is read.
    if (length < ethernet_header_length) {
        // The precision stops the name at the field's 20 bytes even if no terminating zero is
        // found. A negative length also ends up here, since the comparison is signed.
        std::printf("DEBUG_DRV:  fake sending packet from port %.*s to ASIC: "
                    "frame too short for an Ethernet header :: %d bytes\n",
                    name_width, name, length);
        return 0;
    }
    // The EtherType is big-endian on the wire: bytes 08 00 give 0x0800.
    const unsigned ethertype = (static_cast<unsigned>(frame[12]) << 8) | frame[13];
    // Source is printed before destination, the reverse of the frame, where the destination comes
    // first at bytes 0 to 5.
    std::printf("DEBUG_DRV:  fake sending packet from port %.*s to ASIC: "
                "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x -> %.2x:%.2x:%.2x:%.2x:%.2x:%.2x :: (0x%.4x) %u "
                "bytes\n",
                name_width, name, frame[6], frame[7], frame[8], frame[9], frame[10], frame[11],
                frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], ethertype,
                static_cast<unsigned>(length));
    return 0;
}

int debug_start_rx(void *, int)
{
    std::printf("DEBUG_DRV: Fake starting RX\n");
    return 0;
}

int debug_stop_rx(void)
{
    std::printf("DEBUG_DRV: Fake stoping RX\n");
    return 0;
}

// The identifier is derived from the port rather than counted, so adding a second interface on the
// same port returns the same number, for example 100 for the first port by default.
int debug_add_l3_v4_interface(agent_port_record *port, const uint8_t *mac, int mtu, uint32_t ipv4,
                              int *l3_intf_id)
{
    agent_debug_port_record *record = as_debug(port);
    const octets ip = octets_of(ipv4);
    std::printf("DEBUG_DRV: Fake adding L3 Interface: mac=%.2x:%.2x:%.2x:%.2x:%.2x:%.2x "
                "ip=%u.%u.%u.%u on port %.*s with mtu %d\n",
                mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], ip.a, ip.b, ip.c, ip.d, name_width,
                record->name, mtu);
    // The L3 interface takes the port's internal number as its identifier.
    record->l3_intf_id = record->internal_port;
    *l3_intf_id = record->internal_port;
    return 0;
}

// Only the identifier arrives here, so the l3_intf_id stored in the port record keeps its value.
int debug_del_l3_interface(void *, int l3_intf_id)
{
    std::printf("DEBUG_DRV: Fake deleting L3 Interface by ID: %d\n", l3_intf_id);
    return 0;
}

// The counter is read before it is incremented, so the first next hop gets 0 and the second 1. The
// interface identifier is printed without being checked.
int debug_add_l3_v4_next_hop(void *, int l3_intf_id, const uint8_t *mac, int *next_hop_id)
{
    std::printf("DEBUG_DRV: Fake adding L3 NextHop: next_hop_mac=%.2x:%.2x:%.2x:%.2x:%.2x:%.2x on "
                "L3 interface %d\n",
                mac[0], mac[1], mac[2], mac[3], mac[4], mac[5], l3_intf_id);
    *next_hop_id = next_hop_counter++;
    return 0;
}

int debug_del_l3_next_hop(int next_hop_id)
{
    std::printf("DEBUG_DRV: Fake deleting L3 Next Hop by ID: %d\n", next_hop_id);
    return 0;
}

// No route table is kept. The mask is printed as octets, not as a prefix length: 0x00ffffff
// appears as 255.255.255.0.
int debug_add_l3_v4_route(uint32_t prefix, uint32_t netmask, int next_hop_id)
{
    const octets p = octets_of(prefix);
    const octets m = octets_of(netmask);
    std::printf("DEBUG_DRV: Fake adding L3 v4 route: %u.%u.%u.%u/%u.%u.%u.%u --> next_hop_id=%d\n",
                p.a, p.b, p.c, p.d, m.a, m.b, m.c, m.d, next_hop_id);
    return 0;
}

// Nothing is looked up, so deleting a route that was never added also returns 0.
int debug_del_l3_v4_route(uint32_t prefix, uint32_t netmask, int next_hop_id)
{
    const octets p = octets_of(prefix);
    const octets m = octets_of(netmask);
    std::printf("DEBUG_DRV: Fake deleting L3 v4 route: %u.%u.%u.%u/%u.%u.%u.%u --> "
                "next_hop_id=%d\n",
                p.a, p.b, p.c, p.d, m.a, m.b, m.c, m.d, next_hop_id);
    return 0;
}

// The initialisers are positional and must follow the field order of driver_hooks_record. Slots 12
// and 13 share one function type, so swapping them would still compile. The extern declaration in
// debug.h gives this const object external linkage, which a lookup by name needs.
constinit const driver_hooks_record DRIVER_HOOKS = {
    debug_init_driver,         // 0
    debug_discover_ports,      // 1
    debug_tx_pkt,              // 2
    debug_start_rx,            // 3
    debug_stop_rx,             // 4
    nullptr,                   // 5
    nullptr,                   // 6
    debug_add_l3_v4_interface, // 7
    nullptr,                   // 8
    debug_del_l3_interface,    // 9
    debug_add_l3_v4_next_hop,  // 10
    debug_del_l3_next_hop,     // 11
    debug_add_l3_v4_route,     // 12
    debug_del_l3_v4_route,     // 13
    nullptr,                   // 14
};
