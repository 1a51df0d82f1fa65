#include "platform/stop_signal.h"

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace sondrel {

StopSignal::StopSignal() : event_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!event_.Valid()) throw std::system_error(errno, std::generic_category(), "eventfd");
}

void StopSignal::Raise() {
    {
        std::lock_guard guard(lock_);
        if (raised_.exchange(true, std::memory_order_acq_rel)) return;
    }
    changed_.notify_all();
    // Never read back: the counter stays non-zero, so the descriptor stays readable.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(event_.Get(), &one, sizeof one);
}

bool StopSignal::WaitUntil(Clock::time_point deadline) const {
    // A moment already past only asks whether the signal is up: a timed wait for it would still
    // go through the kernel's timers, which costs a player at full speed more than its write.
    if (Raised() || Clock::now() >= deadline) return Raised();
    std::unique_lock guard(lock_);
    return changed_.wait_until(guard, deadline, [this] { return Raised(); });
}

}  // namespace sondrel
