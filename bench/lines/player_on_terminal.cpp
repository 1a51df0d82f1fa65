/*
 * Runs a child program on a pseudo-terminal and reports how it ended. The constructor forks it,
 * Type writes to the master side as a keyboard would, and WaitForExit polls until the child is
 * reaped or time is up. The destructor relies on reaped_ to leave a collected child alone, since
 * its pid may by then belong to another process.
 */
#include "bench/lines/player_on_terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace sondrel::bench {

PlayerOnTerminal::PlayerOnTerminal(const std::vector<std::string>& argv,
                                   const std::vector<std::string>& environment,
                                   const std::string& outputFile) {
    // Everything the child needs is made before the fork: it only redirects and execs.
    std::vector<char*> arguments;
    // These pointers borrow the callers' strings, which outlive the fork; execve does not write
    // through them.
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> variables;
    for (char** variable = environ; *variable != nullptr; ++variable)
        variables.push_back(*variable);
    for (const std::string& variable : environment) {
        variables.push_back(const_cast<char*>(variable.c_str()));
    }
    variables.push_back(nullptr);
    // Opened before the fork so that a failure can throw here. O_CLOEXEC closes this descriptor at
    // exec, while the dup2 copies on 1 and 2 stay open.
    const UniqueFd output(
        ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!output.Valid()) throw std::system_error(errno, std::generic_category(), outputFile);

    int master = -1;
    // A new session whose controlling terminal is the slave, the child in front of it.
    pid_ = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "forkpty");
    if (pid_ == 0) {
        ::dup2(output.Get(), 1);
        ::dup2(output.Get(), 2);
        ::execve(arguments[0], arguments.data(), variables.data());
        ::_exit(127);
    }
    terminal_.Reset(master);
}

PlayerOnTerminal::~PlayerOnTerminal() {
    if (reaped_) return;
    ::kill(pid_, SIGKILL);
    // A signal can interrupt the wait; without the retry the killed child could stay a zombie.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void PlayerOnTerminal::Type(std::string_view keys) const {
    [[maybe_unused]] const ssize_t written = ::write(terminal_.Get(), keys.data(), keys.size());
}

PlayerOnTerminal::Ended PlayerOnTerminal::WaitForExit(std::chrono::milliseconds timeout) {
    Ended ended;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        rusage usage{};
        // wait4 reaps like waitpid but also fills in this one child's resource usage.
        const pid_t done = ::wait4(pid_, &status, WNOHANG, &usage);
        if (done == pid_) {
            reaped_ = true;
            // Death by a signal is reported as a shell does: SIGKILL, 9, gives 137.
            ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            const auto seconds = [](const timeval& t) {
                return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
            };
            ended.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
            ended.peakResidentKiB = usage.ru_maxrss;
            return ended;
        }
        // Checked after the poll, so even a zero timeout looks once. The child is left running,
        // and a later call can still collect it.
        if (std::chrono::steady_clock::now() >= deadline) return ended;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace sondrel::bench
