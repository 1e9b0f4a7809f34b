// Runs the stand-in forwarding agent as a child process: its standard input
// and output are pipes (so a test can wait for a line and then answer), its
// standard error goes to a file read at the end.
#ifndef TESTS_AGENT_DRIVERS_AGENT_PROCESS_H
#define TESTS_AGENT_DRIVERS_AGENT_PROCESS_H

#include <optional>
#include <string>
#include <vector>

namespace agent_test
{

struct agent_result {
    std::vector<std::string> out; // standard output, line by line
    std::string err;              // standard error, whole
    int status = -1;              // exit status, -1 if it did not exit normally
};

class agent_process
{
  public:
    explicit agent_process(const std::vector<std::string> &args);
    agent_process(const agent_process &) = delete;
    agent_process &operator=(const agent_process &) = delete;
    ~agent_process();

    // The next line of standard output (without the newline), or nothing
    // when the output ended or no line came within the time-out.
    std::optional<std::string> read_line(int timeout_ms = 10000);
    // Sends a line to the agent's standard input.
    void write_line(const std::string &line);
    // Closes standard input, collects the rest of the output and the status.
    agent_result finish();

    const std::vector<std::string> &lines() const { return lines_; }

  private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string err_path_;
    std::string pending_;
    std::vector<std::string> lines_;
};

// Runs the agent to completion.
agent_result run_agent(const std::vector<std::string> &args);

} // namespace agent_test

#endif
