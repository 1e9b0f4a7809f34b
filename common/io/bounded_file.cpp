/*
 * Opens a file, checks on the open descriptor that its kind and size are acceptable, and then
 * reads it to its end. A problem at any step becomes a refusal text, and the output is left empty
 * whenever there is one.
 */
#include "io/bounded_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vexa::io
{

std::string read_bounded_file(const std::string &path, size_t limit, file_kind kind,
                              std::vector<uint8_t> &bytes)
{
    bytes.clear();
    // Non-blocking, so that opening a FIFO without a writer does not wait;
    // reading blocks again once the file is known to be one that may be read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    struct stat st {
    };
    std::string refusal;
    if (::fstat(fd, &st) != 0) {
        refusal = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        refusal = "is a directory";
    } else if (kind == file_kind::regular && !S_ISREG(st.st_mode)) {
        refusal = "is not a regular file";
    } else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
        refusal = "is neither a regular file nor a stream";
    } else if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > limit) {
        // Only a regular file has a size to compare beforehand; a stream that is too long shows
        // itself while it is read.
        refusal = "is " + std::to_string(st.st_size) + " bytes, more than " + std::to_string(limit);
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        refusal = std::strerror(errno);
    }
    if (!refusal.empty()) {
        ::close(fd);
        return refusal;
    }
    // The extra byte tells a full file from one that is too long: with a limit of 4, getting 4
    // bytes is a fit and getting 5 is a refusal.
    bytes.resize(limit + 1);
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            refusal = std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (refusal.empty() && got > limit)
        refusal = "is longer than " + std::to_string(limit) + " bytes";
    bytes.resize(refusal.empty() ? got : 0);
    return refusal;
}

} // namespace vexa::io
