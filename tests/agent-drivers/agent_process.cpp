/*
 * Starts a child program with pipes on its standard input and output and a temporary file for its
 * standard error. Output is gathered in a buffer and handed out line by line, and each line is
 * also kept for the final result. finish() ends the conversation and reaps the child; an object
 * destroyed without it kills the child instead.
 */
#include "agent_process.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace agent_test
{

agent_process::agent_process(const std::vector<std::string> &args)
{
    char err_template[] = "/tmp/fwd-agent-stderr-XXXXXX";
    const int err_fd = ::mkstemp(err_template);
    if (err_fd < 0)
        throw std::runtime_error("mkstemp failed");
    err_path_ = err_template;

    // Close-on-exec keeps the child from inheriting the parent's end of its own input, which would
    // hide the end of input from it. The copies dup2 makes on 0 and 1 do not carry the flag.
    int in_pipe[2], out_pipe[2];
    if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");

    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        ::dup2(in_pipe[0], 0);
        ::dup2(out_pipe[1], 1);
        ::dup2(err_fd, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(err_fd);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    in_ = in_pipe[1];
    out_ = out_pipe[0];
    // A test that stops writing early must not die of SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

agent_process::~agent_process()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (in_ >= 0)
        ::close(in_);
    if (out_ >= 0)
        ::close(out_);
    if (!err_path_.empty())
        ::unlink(err_path_.c_str());
}

std::optional<std::string> agent_process::read_line(int timeout_ms)
{
    for (;;) {
        if (const auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            lines_.push_back(line);
            return line;
        }
        if (out_ < 0)
            return std::nullopt;
        // The time-out starts afresh at each poll, so output that trickles in without a newline
        // can stretch the wait.
        pollfd p{out_, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(out_);
            out_ = -1;
            // A last line without a newline is given one, so the next round returns it like the
            // others.
            if (!pending_.empty()) {
                pending_ += '\n';
                continue;
            }
            return std::nullopt;
        }
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

void agent_process::write_line(const std::string &line)
{
    const std::string text = line + "\n";
    (void)!::write(in_, text.data(), text.size());
}

// Closing the input comes first, since an agent that waits for commands ends when it sees the end
// of input.
agent_result agent_process::finish()
{
    ::close(in_);
    in_ = -1;
    while (read_line())
        ;
    agent_result result;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Marks the child as reaped, so the destructor does not signal a process number that may be in
    // use again.
    pid_ = -1;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = lines_;
    std::ifstream err(err_path_);
    std::ostringstream text;
    text << err.rdbuf();
    result.err = text.str();
    return result;
}

agent_result run_agent(const std::vector<std::string> &args)
{
    agent_process agent(args);
    return agent.finish();
}

} // namespace agent_test
