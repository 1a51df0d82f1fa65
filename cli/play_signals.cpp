/*
 * Holds the exit signals back from their default action by blocking them before it opens a
 * signalfd for them; Take then reads that descriptor one signal at a time.
 */
#include "cli/play_signals.h"

#include <pthread.h>
#include <sys/signalfd.h>

#include <cerrno>
#include <system_error>

namespace sondrel::play {

ExitSignals::ExitSignals() {
    sigset_t exits;
    sigemptyset(&exits);
    sigaddset(&exits, SIGINT);
    sigaddset(&exits, SIGTERM);
    sigset_t previous;
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &exits, &previous); error != 0) {
        throw std::system_error(error, std::generic_category(), "pthread_sigmask");
    }
    signals_.Reset(::signalfd(-1, &exits, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!signals_.Valid()) {
        // errno is copied before another call can change it, and the old mask goes back because no
        // object will exist to receive the signals.
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw std::system_error(error, std::generic_category(), "signalfd");
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

std::optional<int> ExitSignals::Take() {
    signalfd_siginfo info{};
    ssize_t n;
    do {
        n = ::read(signals_.Get(), &info, sizeof info);
    } while (n < 0 && errno == EINTR);
    // With nothing queued the read fails with EAGAIN, which is told as no signal.
    if (n != static_cast<ssize_t>(sizeof info)) return std::nullopt;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace sondrel::play
