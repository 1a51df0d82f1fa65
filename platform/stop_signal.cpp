#include "platform/stop_signal.h"

namespace sondrel {

void StopSignal::Raise() {
    {
        std::lock_guard guard(lock_);
        if (raised_.exchange(true, std::memory_order_acq_rel)) return;
    }
    changed_.notify_all();
    // Never cleared, so the descriptor stays readable.
    event_.Notify();
}

bool StopSignal::WaitUntil(Clock::time_point deadline) const {
    // A moment already past only asks whether the signal is up: a timed wait for it would still
    // go through the kernel's timers, which costs a player at full speed more than its write.
    if (Raised() || Clock::now() >= deadline) return Raised();
    std::unique_lock guard(lock_);
    return changed_.wait_until(guard, deadline, [this] { return Raised(); });
}

}  // namespace sondrel
