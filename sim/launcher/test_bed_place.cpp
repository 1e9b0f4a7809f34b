// Where chassis-sim puts its test bed (see test_bed_place.hpp).
#include "launcher/test_bed_place.hpp"

#include "wrapper/test_bed_tmpfs.h"

#include <linux/magic.h>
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

bool in_memory(const char *dir)
{
    struct statfs fs {
    };
    return dir != nullptr && dir[0] == '/' && ::statfs(dir, &fs) == 0 && fs.f_type == TMPFS_MAGIC &&
           ::access(dir, W_OK | X_OK) == 0 && !std::string_view(dir).starts_with("/dev/");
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
    own_tmpfs_ = vexa_sim_mount_test_bed_tmpfs(private_namespace, "mode=0700");
    if (own_tmpfs_)
        directory = VEXA_SIM_TEST_BED_TMPFS;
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
