// The sysfs tree and /dev/mem of the virtual chassis's test bed, as the test
// sets them up: attribute files, missing, empty and unreadable attributes.
#include "chassis/chassis_impl.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace vexa::sim
{

namespace
{

void check_path(const std::string &path)
{
    // Only the test bed's own /sys tree, never a path that climbs out of it.
    if (!path.starts_with("/sys/") || path.find("/../") != std::string::npos ||
        path.ends_with("/..") || path.find('\0') != std::string::npos)
        throw SimError("bad sysfs path '" + path + "'");
}

} // namespace

std::string read_whole(const std::string &host)
{
    std::ifstream in(host, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace
{

void write_all(int fd, const std::string &host, const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = errno;
            ::close(fd);
            throw SimError("cannot write " + host + ": " + std::strerror(err));
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    ::close(fd);
}

} // namespace

void replace_file(const std::string &host, const void *data, std::size_t size)
{
    // A new file is written in place (open, write, close: a test bed is
    // thousands of these); one that exists is replaced whole, so that a
    // reader never sees half a value.
    int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    std::error_code ec;
    if (fd < 0 && errno == ENOENT) {
        fs::create_directories(fs::path(host).parent_path(), ec);
        fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (fd >= 0) {
        write_all(fd, host, data, size);
        return;
    }
    if (errno != EEXIST)
        throw SimError("cannot write " + host + ": " + std::strerror(errno));
    std::string tmp = host + ".sim~";
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw SimError("cannot write " + host + ": " + std::strerror(errno));
    write_all(fd, host, data, size);
    if (std::rename(tmp.c_str(), host.c_str()) != 0) {
        // A directory where the file belongs (an unreadable attribute).
        fs::remove_all(host, ec);
        if (std::rename(tmp.c_str(), host.c_str()) != 0)
            throw SimError("cannot write " + host + ": " + std::strerror(errno));
    }
}

void Chassis::Impl::write_file(const std::string &path, const void *data, std::size_t size)
{
    replace_file(host_path(path), data, size);
}

namespace
{

// The test changed a sysfs file: an attribute the simulator computes is held
// as the test left it, any other is answered as its driver would.
void changed_by_test(Chassis::Impl &impl, const std::string &path)
{
    if (impl.live->computed(path))
        impl.live->hold(path);
    else
        impl.live->file_changed(path);
}

} // namespace

void Chassis::write_sysfs(const std::string &path, std::string_view text)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    impl_->write_file(path, text.data(), text.size());
    changed_by_test(*impl_, path);
}

void Chassis::write_sysfs_binary(const std::string &path, const std::vector<uint8_t> &bytes)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    impl_->write_file(path, bytes.data(), bytes.size());
    changed_by_test(*impl_, path);
}

void Chassis::remove_sysfs(const std::string &path)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::error_code ec;
    fs::remove_all(impl_->host_path(path), ec);
    impl_->live->removed(path);
    changed_by_test(*impl_, path);
}

std::optional<std::string> Chassis::read_sysfs(const std::string &path) const
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::string host = impl_->host_path(path);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec))
        return std::nullopt;
    return read_whole(host);
}

void Chassis::set_sysfs_unreadable(const std::string &path)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::error_code ec;
    std::string host = impl_->host_path(path);
    fs::remove_all(host, ec);
    impl_->live->removed(path);
    fs::create_directories(host, ec);
    changed_by_test(*impl_, path);
}

void Chassis::settle()
{
    std::lock_guard lock(sim_lock());
    impl_->live->settle();
}

std::string Chassis::add_dev_mem(std::size_t size)
{
    std::lock_guard lock(sim_lock());
    std::string host = impl_->host_path("/dev/mem");
    std::error_code ec;
    fs::create_directories(fs::path(host).parent_path(), ec);
    {
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        if (!out)
            throw SimError("cannot create " + host);
    }
    fs::resize_file(host, size, ec);
    if (ec)
        throw SimError("cannot size " + host + ": " + ec.message());
    return host;
}

} // namespace vexa::sim
