// sondrel-play started as a user starts it from a terminal: a pseudo-terminal is its controlling
// terminal and standard input, with the player the job in front, so it takes keys; standard
// output and error go to a file. The benchmark types keys on the far end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unique_fd.h"

namespace sondrel::bench {

class PlayerOnTerminal {
  public:
    // Starts `argv` (argv[0] a path) with `environment` added to the benchmark's own.
    PlayerOnTerminal(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment, const std::string& outputFile);
    ~PlayerOnTerminal();  // kills a player still running, and reaps it
    PlayerOnTerminal(const PlayerOnTerminal&) = delete;
    PlayerOnTerminal& operator=(const PlayerOnTerminal&) = delete;

    pid_t Pid() const { return pid_; }
    // Types `keys` at the terminal.
    void Type(std::string_view keys) const;

    struct Ended {
        std::optional<int> status;  // none: still running after the timeout
        double cpuSeconds = 0;      // user and system time of the whole run
        long peakResidentKiB = 0;
    };
    Ended WaitForExit(std::chrono::milliseconds timeout);

  private:
    pid_t pid_ = -1;
    UniqueFd terminal_;
    bool reaped_ = false;
};

}  // namespace sondrel::bench
