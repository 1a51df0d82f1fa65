// Lines for standard error, from any thread, written by the main loop alone.
//
// The live progress lines are redrawn in place, so nothing else may write to the terminal
// between two redraws: the session's diagnostics and the workers' news are posted here instead,
// and the main loop writes them above the progress lines when it wakes.
#pragma once

#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wakeup_event.h"

namespace sondrel::play {

// What every line the player writes begins with, before ": ".
inline constexpr std::string_view kProgramName = "sondrel-play";

class MessageQueue {
  public:
    explicit MessageQueue(WakeupEvent& wakeup) : wakeup_(wakeup) {}

    // `line` without its line end. Safe from any thread; never waits for the main loop.
    void Post(std::string line);
    // Every line posted so far, oldest first.
    std::vector<std::string> Take();

  private:
    WakeupEvent& wakeup_;
    std::mutex lock_;
    std::vector<std::string> lines_;
};

// An output stream whose every line is posted to a MessageQueue: what the session is given as
// its diagnostics stream. One writer at a time (the session writes under its own lock).
class MessageStream : public std::ostream {
  public:
    explicit MessageStream(MessageQueue& queue) : std::ostream(&buffer_), buffer_(queue) {}

  private:
    class LineBuffer : public std::streambuf {
      public:
        explicit LineBuffer(MessageQueue& queue) : queue_(queue) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;

      private:
        MessageQueue& queue_;
        std::string pending_;
    };
    LineBuffer buffer_;
};

}  // namespace sondrel::play
