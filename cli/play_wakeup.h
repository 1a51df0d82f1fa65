// A wake-up call for the player's main loop from any thread: a worker that has ended, a message
// to show. An eventfd, so the loop waits for it in poll() beside the signal descriptor.
#pragma once

#include "platform/unique_fd.h"

namespace sondrel::play {

class Wakeup {
  public:
    Wakeup();  // throws std::system_error when no eventfd can be had
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

    // Makes the descriptor readable; safe from any thread, never blocks.
    void Notify();
    // Takes every call so far, so the descriptor waits again.
    void Clear();
    int Descriptor() const { return event_.Get(); }

  private:
    UniqueFd event_;
};

}  // namespace sondrel::play
