#include "json_node.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexa::sim::json_node
{

json parse_document(const std::string &text, const std::string &what)
{
    try {
        // The parser keeps its own stack; the limit keeps everything that
        // walks the document afterwards off the machine's.
        return json::parse(text, [&what](int depth, json::parse_event_t, json &) {
            if (depth > max_depth)
                throw SimError(what + ": arrays and objects nest deeper than " +
                               std::to_string(max_depth) + " levels");
            return true;
        });
    } catch (const json::exception &e) {
        throw SimError(what + " is not valid JSON: " + e.what());
    }
}

std::string read_document_file(const std::string &path, const std::string &what, std::size_t limit)
{
    // Without waiting for a writer when the path is a FIFO: reading then
    // ends at once when nobody writes.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw SimError("cannot read " + what + " '" + path + "': " + std::strerror(errno));
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        throw SimError("cannot read " + what + " '" + path + "': " + std::strerror(err));
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            throw SimError("cannot read " + what + " '" + path + "': " + std::strerror(err));
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > limit) {
            ::close(fd);
            throw SimError(what + " '" + path + "' is larger than " + std::to_string(limit >> 20) +
                           " MiB");
        }
    }
    ::close(fd);
    return text;
}

} // namespace vexa::sim::json_node
