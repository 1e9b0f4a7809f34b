/*
 * Helpers for tests that run the agent: they cut its output into lines, pick the messages out of
 * its reports and find out whether tap interfaces can be created here. The report parser builds on
 * the line splitter; the tap probe stands alone.
 */
#include "agent_run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace agent_test
{

std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t nl = text.find('\n', start);
        // A last line without a newline still counts, while a final newline adds no empty line:
        // "a\n\nb\n" gives "a", "" and "b".
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

std::vector<std::string> report_messages(const std::string &err, const std::string &kind,
                                         const std::string &source)
{
    // The source name is right-aligned in 20 columns, so it must not be longer than that.
    const std::string head = kind + ": " + std::string(20 - source.size(), ' ') + source + ":";
    // Digits, then blanks up to the field's width.
    const auto line_number = [](const std::string &field) {
        const size_t digits = field.find_first_not_of("0123456789");
        // "42  " passes; four blanks or "4 2 " do not.
        return digits != 0 && (digits == std::string::npos ||
                               field.find_first_not_of(' ', digits) == std::string::npos);
    };
    std::vector<std::string> messages;
    for (const std::string &line : split_lines(err)) {
        const size_t after = head.size() + 4;
        if (line.starts_with(head) && line.size() >= after + 3 &&
            line_number(line.substr(head.size(), 4)) && line.compare(after, 3, ":: ") == 0)
            messages.push_back(line.substr(after + 3));
        else
            messages.push_back("not a report: " + line);
    }
    return messages;
}

std::string tap_unavailable_reason()
{
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return std::string("cannot open /dev/net/tun: ") + std::strerror(errno);
    // The kernel replaces %d with a free number, and the interface goes away when the descriptor
    // is closed. An empty reason means that taps work.
    ifreq ifr{};
    ifr.ifr_flags = IFF_TAP | IFF_NO_PI;
    std::snprintf(ifr.ifr_name, sizeof ifr.ifr_name, "%s", "vxprobe%d");
    std::string reason;
    if (::ioctl(fd, TUNSETIFF, &ifr) < 0)
        reason = std::string("cannot create a tap interface (needs CAP_NET_ADMIN): ") +
                 std::strerror(errno);
    ::close(fd);
    return reason;
}

} // namespace agent_test
