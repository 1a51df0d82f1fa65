// The real Sondrel executable started as an unattended rig starts it: on the offscreen platform,
// every box written to standard error, and a launch argument that selects recordings and starts
// playback on COM1 by itself. COM1 leads wherever the test says (SONDREL_COM1), and the
// machine-wide write lock lives in the test's own directory, so suites running side by side
// never take turns on it.
#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {

// Generous: sanitizer builds start slowly on a loaded machine, and a line that comes back is
// retried about once a second.
inline constexpr std::chrono::milliseconds kDeadline{60000};

// How the program's standard descriptors are at its start: inherited from the test (standard
// error collected), or all three closed, as cron or `nohup ... <&- >&- 2>&-` start it.
enum class StandardDescriptors { kOpen, kClosed };

class UnattendedSondrel {
  public:
    // `root` is the data root (ZYLSHIP) and the working directory; `environment` adds to (or
    // overrides) the rig's own variables. With `siteConfiguration` the program runs as
    // installed on a rig: from `root`, where a ZYL40.CFG beside it names the data root, so
    // start-up has nothing to warn about (the executable is linked there, since the file is
    // looked for beside the running executable).
    UnattendedSondrel(const TempDir& root, const std::string& com1,
                      const std::string& launchArgument,
                      const std::map<std::string, std::string>& environment = {},
                      bool siteConfiguration = false,
                      StandardDescriptors descriptors = StandardDescriptors::kOpen);

    int Pid() const { return process_.Pid(); }

    // Everything written to standard error so far.
    const std::string& Errors() { return process_.Errors(); }
    // The whole lines of standard error that start with `prefix`.
    std::size_t ErrorLinesStartingWith(const std::string& prefix);
    // Waits until standard error holds `count` whole lines that start with `prefix`.
    bool WaitForErrorLines(const std::string& prefix, std::size_t count = 1,
                           std::chrono::milliseconds timeout = kDeadline);

    // Waits for the program to end by itself; its exit status, or nothing after `timeout`.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = kDeadline) {
        return process_.WaitForExit(timeout);
    }
    // Sends SIGTERM; the exit status, or nothing when it has not ended within `timeout`.
    std::optional<int> Terminate(std::chrono::milliseconds timeout = kDeadline);

  private:
    ChildProcess process_;
};

}  // namespace sondrel::test
