#include "platform/exit_request_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace sondrel {

Outcome<ExitRequestSignals> ExitRequestSignals::Open(std::initializer_list<int> which) {
    sigset_t wanted;
    sigemptyset(&wanted);
    for (const int signal : which) {
        // A blocked signal is kept pending even where its action is to ignore it, so the
        // hang-up that nohup asked to ignore would end the program after all.
        struct sigaction action {};
        if (signal == SIGHUP && ::sigaction(SIGHUP, nullptr, &action) == 0 &&
            action.sa_handler == SIG_IGN) {
            continue;
        }
        sigaddset(&wanted, signal);
    }
    sigset_t before;
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &wanted, &before); error != 0) {
        return SystemFailure(error, "cannot block signals");
    }
    UniqueFd descriptor(::signalfd(-1, &wanted, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!descriptor.Valid()) {
        const int error = errno;
        // Without a descriptor the signals keep their usual way.
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return SystemFailure(error, "cannot receive signals");
    }
    return ExitRequestSignals(std::move(descriptor));
}

bool ExitRequestSignals::Raised() const {
    pollfd wait{descriptor_.Get(), POLLIN, 0};
    return ::poll(&wait, 1, 0) > 0 && (wait.revents & POLLIN) != 0;
}

std::optional<int> ExitRequestSignals::Take() const {
    signalfd_siginfo info{};
    ssize_t n;
    do {
        n = ::read(descriptor_.Get(), &info, sizeof info);
    } while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(sizeof info)) return std::nullopt;
    return static_cast<int>(info.ssi_signo);
}

}  // namespace sondrel
