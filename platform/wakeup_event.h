// A wake-up call one thread gives another that waits in poll(): an eventfd counter.
//
// Notify makes the descriptor readable and never blocks, from any thread (a counter at its limit
// refuses, and is then readable anyway). Clear takes every call so far, so the descriptor waits
// again; a waiter that must see a wake-up only once never clears it. The event carries no data:
// whatever the waker hands over goes through the caller's own lock or atomic, which is where a
// race checker sees the ordering.
#pragma once

#include "platform/unique_fd.h"

namespace sondrel {

class WakeupEvent {
  public:
    WakeupEvent();  // throws std::system_error when no eventfd can be had
    WakeupEvent(WakeupEvent&&) noexcept = default;
    WakeupEvent& operator=(WakeupEvent&&) noexcept = default;
    WakeupEvent(const WakeupEvent&) = delete;
    WakeupEvent& operator=(const WakeupEvent&) = delete;

    void Notify() const;
    // True when at least one call was waiting.
    bool Clear() const;
    int Descriptor() const { return event_.Get(); }

  private:
    UniqueFd event_;
};

}  // namespace sondrel
