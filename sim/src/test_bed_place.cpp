// Where chassis-sim puts its test bed (see test_bed_place.hpp).
#include "test_bed_place.hpp"

#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace vexa::sim
{

namespace
{

bool in_memory(const char *dir)
{
    struct statfs fs {
    };
    return dir != nullptr && dir[0] == '/' && ::statfs(dir, &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
           ::access(dir, W_OK | X_OK) == 0 && !std::string_view(dir).starts_with("/dev/");
}

// A tmpfs of the launcher's own on a new directory in /tmp, in a mount
// namespace of its own (root only): the directory, or empty.
std::string private_tmpfs()
{
    if (::geteuid() != 0)
        return {};
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return {};
    char dir[] = P_tmpdir "/vexa-sim.XXXXXX";
    if (::mkdtemp(dir) == nullptr)
        return {};
    if (::mount("tmpfs", dir, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700") != 0) {
        ::rmdir(dir);
        return {};
    }
    return dir;
}

} // namespace

void TestBedPlace::choose()
{
    const char *tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr)
        user_tmpdir_ = tmpdir;
    if (tmpdir != nullptr && *tmpdir != '\0')
        return;
    mount_ = private_tmpfs();
    if (!mount_.empty())
        directory_ = mount_;
    else if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); in_memory(runtime))
        directory_ = runtime;
    else
        return;
    changed_ = ::setenv("TMPDIR", directory_.c_str(), 1) == 0;
}

void TestBedPlace::remove(const std::string &root)
{
    if (mount_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    release();
}

void TestBedPlace::release()
{
    if (mount_.empty())
        return;
    // Detached at once; its files go when the command's last descriptor on
    // them does.
    if (::umount2(mount_.c_str(), MNT_DETACH) == 0)
        ::rmdir(mount_.c_str());
    mount_.clear();
}

} // namespace vexa::sim
