/*
 * Turns SIGINT and SIGTERM into a byte in a pipe, so that a poll can wait for them. The handler
 * finds the pipe through a global and the previous handling is kept in globals too, so only one
 * Interruption may exist at a time. If the pipe cannot be made, signal handling stays untouched.
 */
#include "bench/support/interruption.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace sondrel::bench {
namespace {

std::atomic<int> g_interruptionPipe{-1};
struct sigaction g_previousInterrupt {};
struct sigaction g_previousTerminate {};

extern "C" void OnInterruption(int) {
    // The signal can land between a failed call and the check of its errno, so the handler must
    // leave errno unchanged.
    const int savedErrno = errno;
    const int fd = g_interruptionPipe.load(std::memory_order_relaxed);
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe is raised already.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

Interruption::Interruption() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_.Reset(ends[0]);
    writeEnd_.Reset(ends[1]);
    // Set before the handlers go in, so that the first signal already finds the pipe.
    g_interruptionPipe.store(writeEnd_.Get());
    struct sigaction action {};
    action.sa_handler = OnInterruption;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_previousInterrupt);
    ::sigaction(SIGTERM, &action, &g_previousTerminate);
}

Interruption::~Interruption() {
    if (!writeEnd_.Valid()) return;
    ::sigaction(SIGINT, &g_previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &g_previousTerminate, nullptr);
    // The previous handling is back by now, and the pipe's ends close only after this body.
    g_interruptionPipe.store(-1);
}

bool Interruption::Raised() const {
    // The byte is left in the pipe: raised stays raised.
    pollfd pending{readEnd_.Get(), POLLIN, 0};
    return readEnd_.Valid() && ::poll(&pending, 1, 0) > 0;
}

UniqueFd ProcessEndDescriptor(int pid) {
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

}  // namespace sondrel::bench
