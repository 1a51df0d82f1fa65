// The real Sondrel executable, run as a rig runs it with nobody at the screen.
//
// Offscreen, unattended (message boxes go to standard error and are answered at once), the data
// root given, COM1 leading to the device given, and a lock file of its own, so a copy of the
// program that something else runs on this machine never takes turns with the one measured.
// The arguments (switches, then the launch argument) select the feeds and press Start.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

namespace sondrel::bench {

// The Sondrel executable of this build.
const std::string& SondrelExecutable();

// A ZYL40.CFG that the program would load over the settings given here, or empty.
std::string SiteConfigurationInTheWay();

class SondrelProcess {
  public:
    SondrelProcess(const std::string& dataRoot, const std::string& com1Device,
                   const std::vector<std::string>& arguments);

    pid_t Pid() const { return child_.Pid(); }
    // Its exit status once it has ended, waiting at most `timeout` for that.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout) {
        return child_.WaitForExit(timeout);
    }

    struct Ending {
        std::optional<int> status;  // none: still running after the timeout (then killed)
        double milliseconds = 0;    // from the signal to its exit
    };
    // Sends SIGTERM, as a rig's supervisor stops it, and waits at most `timeout` for the exit.
    Ending Terminate(std::chrono::milliseconds timeout);

    // What it wrote to standard error so far (an unattended box is one line there).
    const std::string& Errors() { return child_.Errors(); }

  private:
    test::ChildProcess child_;
};

}  // namespace sondrel::bench
