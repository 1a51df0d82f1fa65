#include "tests/e2e/unattended_sondrel.h"

#include <signal.h>

#include <map>
#include <sstream>

#include "tests/support/wait_until.h"

namespace sondrel::test {

namespace {

std::map<std::string, std::string> RigEnvironment(const TempDir& root, const std::string& com1) {
    return {{"ZYLSHIP", root.Root()},
            {"SONDREL_COM1", com1},
            {"SONDREL_LOCK", root.Root() + "Sondrel.lock"},
            {"SONDREL_UNATTENDED", "1"},
            {"QT_QPA_PLATFORM", "offscreen"}};
}

}  // namespace

UnattendedSondrel::UnattendedSondrel(const TempDir& root, const std::string& com1,
                                     const std::string& launchArgument)
    : process_({SONDREL_TEST_BINARY_DIR "/app/Sondrel", "-platform", "offscreen", launchArgument},
               RigEnvironment(root, com1), root.Path().string()) {}

std::size_t UnattendedSondrel::ErrorLinesStartingWith(const std::string& prefix) {
    std::istringstream text(process_.Errors());
    std::size_t count = 0;
    // getline also yields a last line still being written; only lines with their end count.
    for (std::string line; std::getline(text, line);) {
        if (!text.eof() && line.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

bool UnattendedSondrel::WaitForErrorLines(const std::string& prefix, std::size_t count,
                                          std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return ErrorLinesStartingWith(prefix) >= count; }, timeout);
}

std::optional<int> UnattendedSondrel::Terminate(std::chrono::milliseconds timeout) {
    process_.Signal(SIGTERM);
    return process_.WaitForExit(timeout);
}

}  // namespace sondrel::test
