// The management service as systemd runs it, for the tests of the program
// from the build and of the installed package: a datagram socket that takes
// the service's notifications as systemd's NOTIFY_SOCKET takes them (with
// the sender's credentials, by which systemd tells the main process), and
// the command started in the background with that socket in its
// environment.
#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char **environ;

namespace service_test
{

class NotifySocket
{
  public:
    explicit NotifySocket(const std::string &path) : path_(path)
    {
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (fd_ < 0 || path.size() >= sizeof addr.sun_path)
            throw std::runtime_error("notify socket " + path);
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        const int on = 1;
        if (bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            setsockopt(fd_, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0)
            throw std::runtime_error("notify socket " + path + ": " + std::strerror(errno));
    }
    ~NotifySocket()
    {
        close(fd_);
        unlink(path_.c_str());
    }
    NotifySocket(const NotifySocket &) = delete;
    NotifySocket &operator=(const NotifySocket &) = delete;

    const std::string &path() const { return path_; }

    struct Message {
        pid_t pid = 0; // the sender
        std::string text;
    };
    // The next notification, or nullopt when none comes within `timeout`.
    std::optional<Message> next(std::chrono::milliseconds timeout)
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(timeout.count())) != 1)
            return std::nullopt;
        char buf[4096];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec iov{buf, sizeof buf};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd_, &msg, 0);
        if (n < 0)
            return std::nullopt;
        Message m;
        m.text.assign(buf, static_cast<size_t>(n));
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS) {
                ucred cred{};
                std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
                m.pid = cred.pid;
            }
        return m;
    }

  private:
    std::string path_;
    int fd_ = -1;
};

// `sh -c command` in the background, with `env` ("NAME=value") added to the
// environment. Ended with SIGKILL if still running when it goes.
class Background
{
  public:
    Background(const std::string &command, const std::vector<std::string> &env)
    {
        std::vector<std::string> all(env);
        for (char **e = environ; *e != nullptr; ++e)
            all.emplace_back(*e);
        std::vector<char *> envp;
        for (std::string &e : all)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string sh = "/bin/sh", c = "-c", cmd = command;
        char *argv[] = {sh.data(), c.data(), cmd.data(), nullptr};
        if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, argv, envp.data()) != 0)
            pid_ = -1;
    }
    ~Background()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Background(const Background &) = delete;
    Background &operator=(const Background &) = delete;

    bool started() const { return pid_ > 0; }
    // The exit status, or -1 when it was killed by a signal.
    int wait()
    {
        int status = 0;
        if (pid_ <= 0 || waitpid(pid_, &status, 0) != pid_)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
};

inline ino_t inode_of(const std::string &path)
{
    struct stat st {
    };
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

inline bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

inline std::string file_text(const std::string &path)
{
    std::string text;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[8192];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// What a run of the service showed: its notifications, in order, and its
// metrics file as a collector would have read it while it ran.
struct ServiceRun {
    std::vector<NotifySocket::Message> messages;
    int status = -1;
    pid_t main_pid = 0;               // the sender of READY=1
    std::vector<ino_t> inodes;        // of the metrics file, after each pass
    int reads = 0, partial_reads = 0; // of the metrics file while it ran
};

// Starts `command` with NOTIFY_SOCKET (and WATCHDOG_USEC when given) and
// follows its notifications: on_pass(n, main pid) after the n-th pass's
// (the STATUS= of each pass), until it says STOPPING=1 and ends, or
// `seconds` pass. Between notifications it reads `metrics_file` as a
// collector does, every few milliseconds, and counts the reads that are
// not `whole`.
template <typename OnPass, typename Whole>
ServiceRun run_service(const std::string &command, const std::string &socket_path,
                       std::optional<long> watchdog_usec, const std::string &metrics_file,
                       Whole whole, OnPass on_pass, int seconds = 30)
{
    ServiceRun run;
    NotifySocket notify(socket_path);
    std::vector<std::string> env{"NOTIFY_SOCKET=" + socket_path};
    if (watchdog_usec)
        env.push_back("WATCHDOG_USEC=" + std::to_string(*watchdog_usec));
    Background service(command, env);
    if (!service.started())
        return run;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int passes = 0;
    bool stopping = false;
    while (!stopping && std::chrono::steady_clock::now() < end) {
        const auto m = notify.next(std::chrono::milliseconds(5));
        if (!m) {
            if (run.main_pid != 0) {
                const std::string text = file_text(metrics_file);
                ++run.reads;
                run.partial_reads += !whole(text);
            }
            continue;
        }
        run.messages.push_back(*m);
        if (has(m->text, "READY=1"))
            run.main_pid = m->pid;
        stopping = has(m->text, "STOPPING=1");
        if (!has(m->text, "READY=1") && has(m->text, "STATUS=pass ")) {
            run.inodes.push_back(inode_of(metrics_file));
            on_pass(++passes, run.main_pid);
        }
    }
    if (!stopping && run.main_pid > 0)
        kill(run.main_pid, SIGKILL);
    run.status = service.wait();
    return run;
}

} // namespace service_test
