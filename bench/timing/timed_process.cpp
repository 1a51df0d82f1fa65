#include "bench/timing/timed_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

extern char** environ;

namespace sondrel::bench {

namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class SpawnActions {
  public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

ProcessTiming TimeProcess(const std::vector<std::string>& argv, const std::string& marker) {
    ProcessTiming timing;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return timing;

    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(actions.Get(), pipeFds[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawnError = posix_spawn(&pid, args[0], actions.Get(), nullptr, args.data(), environ);
    close(pipeFds[1]);
    if (spawnError != 0) {
        close(pipeFds[0]);
        return timing;
    }
    timing.started = true;

    // Read standard error to its end, noting when the marker first shows in a whole line.
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        timing.errorOutput.append(buffer, static_cast<std::size_t>(n));
        if (timing.sawMarker || marker.empty()) continue;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t lineEnd;
        while ((lineEnd = pending.find('\n')) != std::string::npos) {
            if (std::string_view(pending).substr(0, lineEnd).find(marker) != std::string::npos) {
                timing.sawMarker = true;
                timing.readySeconds = SecondsSince(start);
                break;
            }
            pending.erase(0, lineEnd + 1);
        }
    }
    close(pipeFds[0]);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    timing.exitSeconds = SecondsSince(start);
    if (!timing.sawMarker) timing.readySeconds = timing.exitSeconds;
    timing.peakRssKb = usage.ru_maxrss;
    timing.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return timing;
}

}  // namespace sondrel::bench
