// SIGINT and SIGTERM as a descriptor the player's main loop polls.
//
// Both signals are blocked in the calling thread before any other thread exists, so every
// thread started later (workers, output threads) inherits the block and none of them is ever
// interrupted mid-record; the signals queue on a signalfd instead, and the main loop stops the
// session when it reads one. SIGPIPE is ignored: a reader of standard output that went away is
// an EPIPE the stream output handles, not a death.
//
// Neither is undone: a second SIGTERM that arrives while the player winds down must not end it
// with the signal's own status, so the block holds until the process has gone.
#pragma once

#include <signal.h>

#include <optional>

#include "platform/unique_fd.h"

namespace sondrel::play {

class ExitSignals {
  public:
    // Must be made before any thread is started. Throws std::system_error when the signals
    // cannot be routed.
    ExitSignals();
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

    int Descriptor() const { return signals_.Get(); }
    // The signal waiting, if any (without blocking).
    std::optional<int> Take();

  private:
    UniqueFd signals_;
};

}  // namespace sondrel::play
