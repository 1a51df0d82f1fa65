// sondrel-play: plays RAW recordings at their recorded pace onto a serial port, a network output
// or standard output, from a script, a container or a CI job, with no display and no Qt.
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "cli/play_messages.h"
#include "cli/play_options.h"
#include "cli/play_runner.h"
#include "platform/standard_descriptors.h"
#include "sondrel/version.h"

int main(int argc, char** argv) {
    using namespace sondrel::play;
    // Before anything is opened: with standard error closed, the lock file would take
    // descriptor 2 and the progress lines with it.
    const sondrel::ClosedStandardDescriptors closed = sondrel::HoldStandardDescriptorsOpen();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const OptionsRead read = ReadPlayOptions(arguments);
    if (!read.error.empty()) {
        std::cerr << kProgramName << ": " << read.error << "\n";
        return 2;
    }
    if (read.options.help) {
        std::cout << PlayUsage();
        return 0;
    }
    if (read.options.version) {
        std::cout << kProgramName << " " << sondrel::kVersion << "\n";
        return 0;
    }
    try {
        return RunPlayer(read.options, closed.output);
    } catch (const std::system_error& error) {
        // Only the process's own resources (an eventfd, a signalfd) fail this way.
        std::cerr << kProgramName << ": " << error.what() << "\n";
        return 1;
    }
}
