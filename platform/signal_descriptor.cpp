#include "platform/signal_descriptor.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

namespace sondrel {

Outcome<SignalDescriptor> SignalDescriptor::Open(std::initializer_list<int> signals) {
    sigset_t wanted;
    sigemptyset(&wanted);
    for (const int signal : signals) sigaddset(&wanted, signal);
    sigset_t before;
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &wanted, &before); error != 0) {
        return SystemFailure(error, "cannot block signals");
    }
    // Only the signals not blocked already are ours to unblock at the end.
    sigset_t newlyBlocked;
    sigemptyset(&newlyBlocked);
    for (const int signal : signals) {
        if (sigismember(&before, signal) == 0) sigaddset(&newlyBlocked, signal);
    }
    UniqueFd descriptor(::signalfd(-1, &wanted, SFD_CLOEXEC | SFD_NONBLOCK));
    if (!descriptor.Valid()) {
        const int error = errno;
        ::pthread_sigmask(SIG_UNBLOCK, &newlyBlocked, nullptr);
        return SystemFailure(error, "cannot receive signals");
    }
    return SignalDescriptor(std::move(descriptor), newlyBlocked);
}

SignalDescriptor::SignalDescriptor(UniqueFd descriptor, const sigset_t& blocked)
    : descriptor_(std::move(descriptor)), blocked_(blocked), owns_(true) {}

SignalDescriptor::SignalDescriptor(SignalDescriptor&& other) noexcept
    : descriptor_(std::move(other.descriptor_)), blocked_(other.blocked_), owns_(other.owns_) {
    other.owns_ = false;
}

SignalDescriptor::~SignalDescriptor() {
    if (!owns_) return;
    // Unblocked while still pending, a SIGTERM would now end the program by its default action,
    // after the program has already ended its work cleanly because of it.
    signalfd_siginfo arrived{};
    while (::read(descriptor_.Get(), &arrived, sizeof arrived) == sizeof arrived) {
    }
    descriptor_.Reset();
    ::pthread_sigmask(SIG_UNBLOCK, &blocked_, nullptr);
}

bool SignalDescriptor::Raised() const {
    pollfd wait{descriptor_.Get(), POLLIN, 0};
    return ::poll(&wait, 1, 0) > 0;
}

}  // namespace sondrel
