#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>

namespace sondrel::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& environment,
                           const std::string& workingDirectory) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2");
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);

    // Everything the child needs is prepared before fork: after it only async-signal-safe
    // calls are made.
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (environment.count(text.substr(0, text.find('='))) == 0) entries.push_back(text);
    }
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& arg : args) argp.push_back(arg.data());
    argp.push_back(nullptr);

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        ::setpgid(0, 0);
        // A parent that reads SIGINT and SIGTERM from a descriptor has them blocked; the program
        // started here must get them as any program would.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Out of the test's process group, a child would outlive a test killed by its timeout.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int devNull = ::open("/dev/null", O_RDONLY);
        if (devNull >= 0) ::dup2(devNull, 0);
        ::dup2(writeEnd.Get(), 2);
        if (::chdir(workingDirectory.c_str()) != 0) ::_exit(126);
        ::execvpe(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    // Also set from here, so a signal sent right after the constructor reaches the group.
    ::setpgid(pid_, pid_);
    errors_ = std::move(readEnd);
    ::fcntl(errors_.Get(), F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    if (!status_) {
        Signal(SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

void ChildProcess::Signal(int signal) const {
    if (!status_) ::kill(-pid_, signal);
}

void ChildProcess::DrainErrors(int timeoutMs) {
    if (!errors_.Valid()) return;
    pollfd waiting{errors_.Get(), POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(errors_.Get(), buffer, sizeof buffer);
        if (n > 0) {
            errorText_.append(buffer, static_cast<std::size_t>(n));
        } else {
            if (n == 0) errors_.Reset();  // every writer has closed it
            return;
        }
    }
}

std::vector<pid_t> ChildProcess::Children() const {
    std::vector<pid_t> children;
    const std::string path =
        "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
    std::ifstream in(path);
    for (pid_t child; in >> child;) children.push_back(child);
    return children;
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Waiting on the error pipe doubles as the pause between looks at the child.
        DrainErrors(10);
        if (!errors_.Valid()) {
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 10);
        }
    }
    DrainErrors(0);
    return status_;
}

const std::string& ChildProcess::Errors() {
    DrainErrors(0);
    return errorText_;
}

}  // namespace sondrel::test
