// The command chassis-sim runs. On the relay it is started before the
// chassis is built and waits in the simulator's preload library, before its
// main(), until release() hands it the test bed: its own start (the exec,
// loading its libraries) runs beside the building of the chassis instead of
// after it. Without the preload library (umockdev's transport) it is
// started once the chassis is ready.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace vexa::sim
{

class Command
{
  public:
    Command() = default;
    Command(const Command &) = delete;
    Command &operator=(const Command &) = delete;
    ~Command();

    // Starts ARGS with the environment ENV; `held`: it waits for release().
    // False when it cannot be started (error() says why).
    bool start(const std::vector<std::string> &args, std::vector<std::string> env, bool held);
    // Lets a held command go on, with these variables set (the test bed and
    // the relay's socket).
    void release(const std::vector<std::pair<std::string, std::string>> &variables);
    // The chassis could not be built: a held command ends before its main().
    void abandon();

    pid_t pid() const { return pid_; }
    const std::string &error() const { return error_; }

  private:
    pid_t pid_ = -1;
    int hold_ = -1; // the launcher's end of the socket the command waits on
    std::string error_;
};

} // namespace vexa::sim
