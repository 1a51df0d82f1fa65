/*
 * Spawns a program with its standard error on a pipe, reads that pipe to its end while looking for
 * the marker, then reaps the child for its exit code and peak memory. End of file on the pipe is
 * what ends the reading, so the parent has to close its own write ends once the program is
 * spawned. When cat drains standard output, it is started first and reaped last.
 */
#include "bench/timing/timed_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "platform/unique_fd.h"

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

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

// Both ends close on exec: a child gets an end only where its actions give it one.
bool OpenPipe(Pipe& pipe) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pipe.read.Reset(fds[0]);
    pipe.write.Reset(fds[1]);
    return true;
}

// The path is argv[0] as given, with no search of PATH, so argv must not be empty. The pointers
// lead into argv's own strings, which outlive the call. Returns -1 when the spawn fails.
pid_t Spawn(const std::vector<std::string>& argv, SpawnActions& actions) {
    std::vector<char*> args;
    for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], actions.Get(), nullptr, args.data(), environ) != 0) return -1;
    return pid;
}

// cat reading `input` to its end, writing to /dev/null.
pid_t SpawnDrain(const UniqueFd& input) {
    SpawnActions actions;
    // The copy made by dup2 stays open across exec, while the pipe ends themselves close there.
    posix_spawn_file_actions_adddup2(actions.Get(), input.Get(), STDIN_FILENO);
    posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    return Spawn({"/usr/bin/cat"}, actions);
}

// The exit code, or -1 when the child ended by a signal.
int Reap(pid_t pid, rusage* usage) {
    int status = 0;
    while (wait4(pid, &status, 0, usage) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProcessTiming TimeProcess(const std::vector<std::string>& argv, const std::string& marker,
                          StandardOutput output) {
    ProcessTiming timing;
    Pipe errors;
    Pipe drained;
    if (!OpenPipe(errors)) return timing;
    if (output == StandardOutput::kPipeToCat && !OpenPipe(drained)) return timing;

    SpawnActions actions;
    if (output == StandardOutput::kPipeToCat) {
        posix_spawn_file_actions_adddup2(actions.Get(), drained.write.Get(), STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_adddup2(actions.Get(), errors.write.Get(), STDERR_FILENO);

    // Taken before cat is spawned too, so with kPipeToCat both times include starting cat.
    const auto start = std::chrono::steady_clock::now();
    pid_t drain = -1;
    if (output == StandardOutput::kPipeToCat) {
        drain = SpawnDrain(drained.read);
        // From here cat alone holds the read end; if it dies, the program's writes fail instead of
        // blocking on a full pipe.
        drained.read.Reset();
        if (drain < 0) return timing;
    }
    const pid_t pid = Spawn(argv, actions);
    // While the parent held this end, the read loop below would never see the end of the file.
    errors.write.Reset();
    drained.write.Reset();  // cat ends when the program's output closes
    if (pid < 0) {
        // Both write ends are closed by now, so cat reaches the end of its input and this wait
        // returns.
        if (drain >= 0) Reap(drain, nullptr);
        return timing;
    }
    timing.started = true;

    // Read standard error to its end, noting when the marker first shows in a whole line.
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(errors.read.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        timing.errorOutput.append(buffer, static_cast<std::size_t>(n));
        if (timing.sawMarker || marker.empty()) continue;
        // Holds the line still incomplete between reads. With the marker "ready", the chunks
        // "boot\nrea" and "dy\n" first leave "rea", then match on "ready". A last line without its
        // LF is not searched.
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

    rusage usage{};
    timing.exitStatus = Reap(pid, &usage);
    // The null usage keeps cat's memory out of the figures; a failing cat turns even an exit code
    // of 0 into -1.
    if (drain >= 0 && Reap(drain, nullptr) != 0) timing.exitStatus = -1;
    timing.exitSeconds = SecondsSince(start);
    if (!timing.sawMarker) timing.readySeconds = timing.exitSeconds;
    timing.peakRssKb = usage.ru_maxrss;
    return timing;
}

}  // namespace sondrel::bench
