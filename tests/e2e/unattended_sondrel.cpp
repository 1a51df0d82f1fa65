/*
 * Runs the program as a child process and answers questions about it from its collected standard
 * error and its exit status. The helpers prepare the directory, the variables and the command line
 * before the child is created. After that, waiting for a message means recounting the error text
 * until enough lines are there or time runs out.
 */
#include "tests/e2e/unattended_sondrel.h"

#include <signal.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "tests/support/wait_until.h"

namespace sondrel::test {

namespace {

std::map<std::string, std::string> RigEnvironment(
    const TempDir& root, const std::string& com1,
    const std::map<std::string, std::string>& environment) {
    // A private runtime directory, as the toolkit wants one (mode 0700).
    const std::filesystem::path runtime = root.Path() / "runtime";
    std::filesystem::create_directories(runtime);
    // The mode of a new directory depends on the umask, so it is set outright.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    std::map<std::string, std::string> rig = environment;
    // insert leaves keys that are already present alone, so the caller's values win over these.
    rig.insert({{"ZYLSHIP", root.Root()},
                {"XDG_RUNTIME_DIR", runtime.string()},
                {"SONDREL_COM1", com1},
                {"SONDREL_LOCK", root.Root() + "Sondrel.lock"},
                {"SONDREL_UNATTENDED", "1"},
                {"QT_QPA_PLATFORM", "offscreen"}});
    return rig;
}

std::string Executable(const TempDir& root, bool siteConfiguration) {
    const std::filesystem::path built = SONDREL_TEST_BINARY_DIR "/app/Sondrel";
    if (!siteConfiguration) return built.string();
    root.Write("ZYL40.CFG", "ZYLSHIP=" + root.Root() + "\n");
    const std::filesystem::path installed = root.Path() / "Sondrel";
    std::error_code linkFailed;
    // A hard link cannot cross file systems; the error code keeps that from throwing, and a copy
    // takes its place.
    std::filesystem::create_hard_link(built, installed, linkFailed);
    if (linkFailed) std::filesystem::copy_file(built, installed);
    return installed.string();
}

std::vector<std::string> Command(std::vector<std::string> argv, StandardDescriptors descriptors) {
    if (descriptors == StandardDescriptors::kOpen) return argv;
    // The shell takes the first word after the script as $0 and the rest as "$@", so the command
    // passes through unchanged. exec replaces the shell, so the process that gets SIGTERM is the
    // program itself.
    argv.insert(argv.begin(), {"/bin/sh", "-c", R"(exec "$0" "$@" <&- >&- 2>&-)"});
    return argv;
}

}  // namespace

UnattendedSondrel::UnattendedSondrel(const TempDir& root, const std::string& com1,
                                     const std::string& launchArgument,
                                     const std::map<std::string, std::string>& environment,
                                     bool siteConfiguration, StandardDescriptors descriptors)
    : process_(
          Command({Executable(root, siteConfiguration), "-platform", "offscreen", launchArgument},
                  descriptors),
          RigEnvironment(root, com1, environment), root.Path().string()) {}

// Counts over the whole text on each call, so the result is a total since the start.
std::size_t UnattendedSondrel::ErrorLinesStartingWith(const std::string& prefix) {
    std::istringstream text(process_.Errors());
    std::size_t count = 0;
    // getline also yields a last line still being written; only lines with their end count.
    for (std::string line; std::getline(text, line);) {
        if (!text.eof() && line.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

// To wait for a second loss pass 2, as the first one already satisfies 1.
bool UnattendedSondrel::WaitForErrorLines(const std::string& prefix, std::size_t count,
                                          std::chrono::milliseconds timeout) {
    return WaitUntil([&] { return ErrorLinesStartingWith(prefix) >= count; }, timeout);
}

std::optional<int> UnattendedSondrel::Terminate(std::chrono::milliseconds timeout) {
    process_.Signal(SIGTERM);
    return process_.WaitForExit(timeout);
}

}  // namespace sondrel::test
