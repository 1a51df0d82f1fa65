// What arrives on a descriptor (a socket or a terminal), collected as it comes, and a wait on
// several of them at once with a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace sondrel::test {

class ArrivingStream {
  public:
    // Takes `descriptor` over and makes it non-blocking.
    explicit ArrivingStream(UniqueFd descriptor);

    int Descriptor() const { return descriptor_.Get(); }
    const std::string& Text() const { return text_; }
    // The far end closed, reset or hung up.
    bool Ended() const { return ended_; }

    // Reads whatever is there now, without waiting.
    void ReadAvailable();
    // Closes this end; what arrived so far stays.
    void Close() {
        descriptor_.Reset();
        ended_ = true;
    }

  private:
    UniqueFd descriptor_;
    std::string text_;
    bool ended_ = false;
};

// Reads from `streams` as data comes until `done()` holds or `timeout` passes; returns the last
// value of `done()`.
bool ReadUntil(const std::vector<ArrivingStream*>& streams, const std::function<bool()>& done,
               std::chrono::milliseconds timeout);

}  // namespace sondrel::test
