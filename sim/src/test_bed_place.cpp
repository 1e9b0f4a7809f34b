// Where chassis-sim puts its test bed (see test_bed_place.hpp).
#include "test_bed_place.hpp"

#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace vexa::sim
{

namespace
{

// Root's alone: nobody else can put a link or a file of theirs there.
constexpr const char *own_tmpfs_dir = "/run/vexa-sim";

// Settles TMPDIR once and remembers what is needed to restore the user's value and to clean up.
// choose() either probes the user's directory with a throwaway one or picks a place in memory;
// in_memory() accepts only an absolute path to a writable tmpfs that is not beneath /dev/.
// remove() depends on own_tmpfs_ as choose() left it.
bool in_memory(const char *dir)
{
    struct statfs fs {
    };
    return dir != nullptr && dir[0] == '/' && ::statfs(dir, &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
           ::access(dir, W_OK | X_OK) == 0 && !std::string_view(dir).starts_with("/dev/");
}

// A tmpfs of the launcher's own on /run/vexa-sim, in a mount namespace of its
// own (root only).
bool mount_own_tmpfs(bool private_namespace)
{
    if (::geteuid() != 0)
        return false;
    if ((::mkdir("/run", 0755) != 0 && errno != EEXIST) ||
        (::mkdir(own_tmpfs_dir, 0700) != 0 && errno != EEXIST))
        return false;
    struct stat st {
    };
    if (::lstat(own_tmpfs_dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0)
        return false;
    if (!private_namespace && (::unshare(CLONE_NEWNS) != 0 ||
                               ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0))
        return false;
    return ::mount("tmpfs", own_tmpfs_dir, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0700") == 0;
}

} // namespace

std::string TestBedPlace::choose(bool private_namespace)
{
    const char *tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr)
        user_tmpdir_ = tmpdir;
    if (tmpdir != nullptr && *tmpdir != '\0') {
        // umockdev ends the process when it cannot make its directory there:
        // try first, for a message that says why.
        std::string probe = std::string(tmpdir) + "/vexa-sim-probe.XXXXXX";
        if (::mkdtemp(probe.data()) == nullptr)
            return std::string("the test bed cannot go in TMPDIR '") + tmpdir +
                   "': " + std::strerror(errno);
        ::rmdir(probe.c_str());
        return {};
    }
    std::string directory;
    own_tmpfs_ = mount_own_tmpfs(private_namespace);
    if (own_tmpfs_)
        directory = own_tmpfs_dir;
    else if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); in_memory(runtime))
        directory = runtime;
    else
        return {};
    changed_ = ::setenv("TMPDIR", directory.c_str(), 1) == 0;
    return {};
}

void TestBedPlace::remove(const std::string &root) const
{
    if (own_tmpfs_)
        return;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

} // namespace vexa::sim
