// The switch-ASIC temperature file "/var/run/broadcom/temp0" lies outside
// /sys and /dev, where umockdev does not reach: the process gets a private
// mount namespace with a tmpfs on /var/run/broadcom (root only).
#include "chassis/chassis_impl.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace vexa::sim
{

namespace
{

// Gives a fixed path outside the test bed a private file that a test can set, read, make
// unreadable or remove. The environment behind it is set up once per process, by the first call to
// reach switch_env(), and its outcome is kept for the rest of the run. If setup failed, the
// writing calls throw SimError with the stored reason, reading returns no value and removal does
// nothing.
constexpr const char *switch_temp_dir = "/var/run/broadcom";
constexpr const char *switch_temp_file = Chassis::switch_temperature_path;

struct SwitchTempEnv {
    bool ok = false;
    std::string reason;
};

SwitchTempEnv setup_switch_temp()
{
    SwitchTempEnv env;
    if (geteuid() != 0) {
        env.reason = "the switch temperature file /var/run/broadcom/temp0 needs a private "
                     "mount namespace, which needs root";
        return env;
    }
    // Only the calling thread moves to the new namespace. Threads and children started later
    // inherit it, so Chassis::make() prepares this before the loop thread starts.
    if (unshare(CLONE_NEWNS) != 0) {
        env.reason = std::string("unshare(CLONE_NEWNS) failed: ") + std::strerror(errno);
        return env;
    }
    // Must precede the tmpfs mount: under shared propagation that mount would also appear in the
    // namespace the process came from.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        env.reason = std::string("making / private failed: ") + std::strerror(errno);
        return env;
    }
    std::error_code ec;
    fs::create_directories(switch_temp_dir, ec);
    if (mount("tmpfs", switch_temp_dir, "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
        env.reason =
            std::string("mounting a tmpfs on /var/run/broadcom failed: ") + std::strerror(errno);
        return env;
    }
    env.ok = true;
    return env;
}

SwitchTempEnv &switch_env()
{
    // A failed setup is kept as well and never retried.
    static SwitchTempEnv env = setup_switch_temp();
    return env;
}

} // namespace

void prepare_switch_temperature()
{
    switch_env();
}

bool Chassis::switch_temperature_available()
{
    return switch_env().ok;
}

std::string Chassis::switch_temperature_unavailable_reason()
{
    return switch_env().reason;
}

void Chassis::set_switch_temperature(int millidegrees)
{
    write_switch_temperature(std::to_string(millidegrees) + "\n");
}

void Chassis::write_switch_temperature(std::string_view text)
{
    if (!switch_env().ok)
        throw SimError(switch_env().reason);
    // Replaced whole (a directory left by set_switch_temperature_unreadable too).
    std::error_code ec;
    if (fs::is_directory(switch_temp_file, ec))
        fs::remove_all(switch_temp_file, ec);
    replace_file(switch_temp_file, text.data(), text.size());
}

std::optional<std::string> Chassis::read_switch_temperature() const
{
    std::error_code ec;
    if (!switch_env().ok || !fs::is_regular_file(switch_temp_file, ec))
        return std::nullopt;
    return read_whole(switch_temp_file);
}

void Chassis::set_switch_temperature_unreadable()
{
    if (!switch_env().ok)
        throw SimError(switch_env().reason);
    std::error_code ec;
    // A directory in the file's place can be opened for reading, but read() fails with EISDIR,
    // even for root, whom permission bits would not stop.
    fs::remove_all(switch_temp_file, ec);
    fs::create_directories(switch_temp_file, ec);
}

void Chassis::remove_switch_temperature()
{
    // Does not throw, because the destructor of Chassis calls it even where setup failed.
    if (switch_env().ok) {
        std::error_code ec;
        fs::remove_all(switch_temp_file, ec);
    }
}

} // namespace vexa::sim
