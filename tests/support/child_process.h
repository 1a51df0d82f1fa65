// A program started as a child process for end-to-end tests: its standard error is collected,
// it leads its own process group (so a shell and the program it starts are signalled
// together), and it is always ended and reaped, at the latest by the destructor; should the
// test program die first (killed by a timeout), the child is killed with it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace sondrel::test {

class ChildProcess {
  public:
    // Starts `argv` (argv[0] looked up in PATH) in `workingDirectory` with the current
    // environment plus `environment`; standard input is /dev/null.
    ChildProcess(const std::vector<std::string>& argv,
                 const std::map<std::string, std::string>& environment,
                 const std::string& workingDirectory);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // Sends `signal` to the child's process group.
    void Signal(int signal) const;
    // The process ids of the child's own children (the command a shell runs), from /proc.
    std::vector<pid_t> Children() const;
    // Waits for the child to end; its exit status (128 + signal when killed), or nothing when
    // `timeout` passed first. Standard error is collected meanwhile.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
    // Everything the child wrote to standard error so far.
    const std::string& Errors();

  private:
    void DrainErrors(int timeoutMs);
    pid_t pid_ = -1;
    std::optional<int> status_;
    UniqueFd errors_;
    std::string errorText_;
};

}  // namespace sondrel::test
