#include "tests/support/unprivileged.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/unique_fd.h"

namespace sondrel::test {
namespace {

// Supplementary groups first (root's group 0 would stay otherwise), then the group while the
// process may still change it, then the user; checked afterwards, as a drop that silently failed
// would let the work pass as root.
bool DropToNobody() {
    if (::setgroups(0, nullptr) != 0) return false;
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return false;
    return ::geteuid() == kNobody && ::getegid() == kNobody && ::setuid(0) != 0;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> RunUnprivileged(const std::function<std::string()>& work,
                                           std::chrono::milliseconds timeout) {
    if (::geteuid() != 0) return work();

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        readEnd.Reset();
        // _exit: the child must not run the test program's exit handlers or flush its buffers.
        if (!DropToNobody()) ::_exit(2);
        const bool sent = WriteAll(writeEnd.Get(), work());
        ::_exit(sent ? 0 : 3);
    }
    writeEnd.Reset();

    // The answer is complete when the child closes its end; a child that hangs is killed at the
    // deadline instead of holding the run.
    std::string answer;
    bool complete = false;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!complete) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{readEnd.Get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(readEnd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        if (n == 0) complete = true;
        answer.append(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
    }
    if (!complete) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return answer;
}

}  // namespace sondrel::test
