// The command chassis-sim runs (see command.hpp).
#include "launcher/command.hpp"

#include "preload/vexa_sim_preload.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexa::sim
{

Command::~Command()
{
    if (hold_ >= 0)
        ::close(hold_);
}

bool Command::start(const std::vector<std::string> &args, std::vector<std::string> env, bool held)
{
    int ends[2] = {-1, -1};
    if (held) {
        // The command's end survives its exec; the launcher's does not.
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 ||
            ::fcntl(ends[1], F_SETFD, 0) != 0) {
            error_ = std::string("cannot hold the command: ") + std::strerror(errno);
            if (ends[0] >= 0) {
                ::close(ends[0]);
                ::close(ends[1]);
            }
            return false;
        }
        env.push_back(std::string(VEXA_SIM_START_ENV) + "=" + std::to_string(ends[1]));
    }
    std::vector<char *> argv, envp;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    // posix_spawn starts the command without copying the launcher's memory
    // map, which a fork of a process with running threads pays for in page
    // faults and TLB flushes on every processor.
    const int rc = ::posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), envp.data());
    if (held) {
        ::close(ends[1]);
        hold_ = ends[0];
    }
    if (rc != 0) {
        pid_ = -1;
        error_ = "cannot run '" + args[0] + "': " + std::strerror(rc);
        return false;
    }
    return true;
}

void Command::release(const std::vector<std::pair<std::string, std::string>> &variables)
{
    if (hold_ < 0)
        return;
    std::string message;
    for (const auto &[name, value] : variables) {
        message += name + "=" + value;
        message.push_back('\0');
    }
    // A command that has ended already is the wait's to report.
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t n = ::send(hold_, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        sent += static_cast<std::size_t>(n);
    }
    ::close(hold_);
    hold_ = -1;
}

void Command::abandon()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    if (hold_ >= 0) {
        ::close(hold_);
        hold_ = -1;
    }
}

} // namespace vexa::sim
