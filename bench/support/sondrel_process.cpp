/*
 * Starts the program under measurement with a fixed environment and times how long it takes to end
 * after SIGTERM. The data root has to end with '/', because the lock file and the runtime
 * directory are named by plain joining: "/tmp/x/" gives "/tmp/x/runtime", while "/tmp/x" would
 * give "/tmp/xruntime".
 */
#include "bench/support/sondrel_process.h"

#include <signal.h>

#include <filesystem>

namespace sondrel::bench {

const std::string& SondrelExecutable() {
    static const std::string path = SONDREL_EXECUTABLE;
    return path;
}

std::string SiteConfigurationInTheWay() {
    // The program loads the first of these at start-up, and its values replace the environment's.
    const std::filesystem::path places[] = {
        std::filesystem::path(SondrelExecutable()).parent_path() / "ZYL40.CFG", "/ZYL40.CFG"};
    for (const auto& place : places) {
        // With an error code exists() returns false instead of throwing, so a place that cannot be
        // examined counts as holding no file.
        std::error_code ignored;
        if (std::filesystem::exists(place, ignored)) return place.string();
    }
    return {};
}

namespace {

std::vector<std::string> CommandLine(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {SondrelExecutable()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
}

// A private runtime directory inside the data root, as the toolkit wants one (mode 0700).
std::string RuntimeDirectory(const std::string& dataRoot) {
    const std::filesystem::path runtime = dataRoot + "runtime";
    std::filesystem::create_directories(runtime);
    // A directory that already exists keeps its mode and a new one gets its mode through the
    // umask; replace makes it exactly 0700 either way.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return runtime.string();
}

}  // namespace

SondrelProcess::SondrelProcess(const std::string& dataRoot, const std::string& com1Device,
                               const std::vector<std::string>& arguments)
    : child_(CommandLine(arguments),
             {{"QT_QPA_PLATFORM", "offscreen"},
              {"XDG_RUNTIME_DIR", RuntimeDirectory(dataRoot)},
              {"SONDREL_UNATTENDED", "1"},
              {"ZYLSHIP", dataRoot},
              {"SONDREL_COM1", com1Device},
              {"SONDREL_LOCK", dataRoot + "Sondrel.lock"}},
             dataRoot) {}

SondrelProcess::Ending SondrelProcess::Terminate(std::chrono::milliseconds timeout) {
    const auto signalled = std::chrono::steady_clock::now();
    child_.Signal(SIGTERM);
    Ending ending;
    ending.status = child_.WaitForExit(timeout);
    // After a timeout the status is empty and this is roughly the time waited, not a time to exit.
    ending.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - signalled)
            .count();
    return ending;  // one still running is killed when the child goes
}

}  // namespace sondrel::bench
