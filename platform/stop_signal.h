// A one-shot stop signal that cuts waits short.
//
// A playback run owns one. Raising it wakes every thread waiting on it: timed waits return at
// once, and its descriptor becomes readable, so a write that waits in poll() on a serial device
// together with this descriptor is cut short too. Raising is idempotent and thread-safe.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/wakeup_event.h"

namespace sondrel {

class StopSignal {
  public:
    using Clock = std::chrono::steady_clock;

    StopSignal() = default;  // throws std::system_error when no eventfd can be had
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Raise();
    bool Raised() const { return raised_.load(std::memory_order_acquire); }

    // Waits until `deadline` or until the signal is raised; true when it has been raised.
    bool WaitUntil(Clock::time_point deadline) const;
    bool WaitFor(Clock::duration timeout) const { return WaitUntil(Clock::now() + timeout); }

    // Readable once the signal is raised (an eventfd), for poll() together with a device.
    int Descriptor() const { return event_.Descriptor(); }

  private:
    std::atomic<bool> raised_{false};
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    WakeupEvent event_;
};

}  // namespace sondrel
