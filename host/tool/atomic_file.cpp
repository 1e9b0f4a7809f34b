/*
 * Replaces a file by way of a mkostemp sibling: the name is checked, then mode, data, fsync and
 * close are done on the temporary, and only then does rename put it in place. Each step that fails
 * returns text made from errno, which is taken before the cleanup calls can change it.
 */
#include "atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexa::tool
{

namespace
{

std::string failure(const std::string &what, int error)
{
    return what + ": " + std::strerror(error);
}

// Writes all of `text`; false with errno set otherwise.
bool write_all(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno, so EIO gives the caller a reason to print.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string write_file_atomically(const std::string &path, const std::string &text)
{
    if (path.empty())
        return "an empty file name";
    const size_t slash = path.rfind('/');
    // "a/b.prom" gives "a" and "b.prom"; "/b.prom" needs the case of its own, as its substr would
    // be empty.
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (base.empty())
        return path + ": names a directory, not a file";
    struct stat target {
    };
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        return path + ": not a regular file";

    // A leading dot: node_exporter's textfile collector reads only *.prom,
    // and a web server hides dot files.
    std::string pattern = directory + "/." + base + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(directory, errno);
    const std::string temporary(name.data());
    const auto fail = [&](const std::string &what, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(what, error);
    };
    // The umask can only be read by setting it, so it is put back at once. mkostemp creates the
    // file as 0600, hence the fchmod: a umask of 027 gives 0640.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, 0644 & ~mask) != 0)
        return fail(temporary, errno);
    if (!write_all(fd, text))
        return fail(path, errno);
    // Without this a crash after the rename could leave the new name on data never written.
    if (::fsync(fd) != 0)
        return fail(path, errno);
    // Not through fail(), which would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(path, error);
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(path, error);
    }
    // The rename itself is made durable by syncing the directory; a
    // directory that cannot be opened for that leaves the file in place.
    if (const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace vexa::tool
