// The far end of a pseudo-terminal standing in for the serial line, drained by a thread of its
// own as fast as the program writes, with every line stamped on the steady clock as it arrives.
//
// The stamp is the moment read() returned the bytes that complete the line: lines that arrive
// together share it. The thread never waits for whoever takes the lines, beyond the call below,
// so a consumer must be quick (count, parse, append).
//
// Where the system allows it (root), the thread runs at the lowest real-time priority: on a
// machine busy with other work it then wakes as the bytes arrive, instead of after whatever else
// is running, so the stamps say when the program wrote rather than when the reader got a turn.
// It reads and returns to its wait, so it takes little time from anything else.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "platform/stop_signal.h"
#include "tests/support/pseudo_terminal.h"

namespace sondrel::bench {

class LineSink {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~LineSink() = default;
    // On the reader's thread: one line without its LF.
    virtual void LineArrived(std::string_view text, Clock::time_point arrived) = 0;
};

class StampedLineReader {
  public:
    explicit StampedLineReader(LineSink& sink);  // the thread starts reading at once
    ~StampedLineReader();                        // stops and joins it
    StampedLineReader(const StampedLineReader&) = delete;
    StampedLineReader& operator=(const StampedLineReader&) = delete;

    // The device path the program opens as its port.
    const std::string& SlavePath() const { return terminal_.SlavePath(); }
    std::uint64_t BytesRead() const { return bytes_.load(); }
    // Whether the reader thread got its real-time priority.
    bool RealTime() const { return realTime_; }

  private:
    void Drain();

    LineSink& sink_;
    test::PseudoTerminal terminal_;
    StopSignal stop_;
    std::atomic<std::uint64_t> bytes_{0};
    std::string partial_;  // a line whose LF has not come yet; the reader thread's own
    std::jthread reader_;  // after everything it uses
    bool realTime_ = false;
};

}  // namespace sondrel::bench
