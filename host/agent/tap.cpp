// What the agent exports for its drivers: DEBUG_THRESHOLD and
// create_tap_iface. A tap is made through /dev/net/tun without packet
// information, so that each write on its descriptor is one Ethernet frame
// arriving on the interface; the kernel names it vxtapN.

#include "tap.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "agent_driver/agent.h"
#include "agent_driver/port_record.h"

unsigned int DEBUG_THRESHOLD = 2;

namespace fwd_agent
{
namespace
{

int fail_at_call = 0;
int calls = 0;

// The kernel runs an interface's IPv6 autoconfiguration when it comes up;
// without it the tap carries only what is written into it.
void disable_ipv6(const char *ifname)
{
    char path[96];
    std::snprintf(path, sizeof path, "/proc/sys/net/ipv6/conf/%s/disable_ipv6", ifname);
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)!::write(fd, "1", 1);
    ::close(fd);
}

int bring_up(const char *ifname)
{
    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return -errno;
    ifreq ifr{};
    std::snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "%s", ifname);
    int result = 0;
    if (::ioctl(sock, SIOCGIFFLAGS, &ifr) < 0) {
        result = -errno;
    } else {
        ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
        if (::ioctl(sock, SIOCSIFFLAGS, &ifr) < 0)
            result = -errno;
    }
    ::close(sock);
    return result;
}

} // namespace

void tap_fail_at(int call)
{
    fail_at_call = call;
}

} // namespace fwd_agent

int create_tap_iface(void *, int *tap_fd)
{
    using namespace fwd_agent;
    if (++calls == fail_at_call)
        return tap_refused_code;

    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -errno;
    ifreq ifr{};
    ifr.ifr_flags = IFF_TAP | IFF_NO_PI;
    std::snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "%s", "vxtap%d");
    if (::ioctl(fd, TUNSETIFF, &ifr) < 0) {
        const int error = -errno;
        ::close(fd);
        return error;
    }
    disable_ipv6(ifr.ifr_name);
    if (const int error = bring_up(ifr.ifr_name); error != 0) {
        ::close(fd);
        return error;
    }
    *tap_fd = fd;

    // The descriptor field lies inside the driver's port record: name the
    // tap and the port there, so the driver's reports can show them.
    auto *record = reinterpret_cast<agent_veth_port_record *>(
        reinterpret_cast<char *>(tap_fd) - offsetof(agent_veth_port_record, tap_fd));
    std::snprintf(record->tap_name, sizeof record->tap_name, "%s", ifr.ifr_name);
    std::snprintf(record->name, AGENT_PORT_NAME_SIZE, "port%u", unsigned{record->port});
    std::printf("agent: tap %s for port %u\n", record->tap_name, unsigned{record->port});
    return 0;
}
