// The records that arrive at the test's end of a serial line, each with the moment its line
// feed arrived, so a test can tell the gaps between records on the wire. A thread of its own
// reads all the time, so a record is stamped when it comes, whatever the test is busy with.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace sondrel::test {

class StampedRecords {
  public:
    using Clock = std::chrono::steady_clock;

    // Reads from `descriptor` from now on (not owned, and it must outlive this object;
    // non-blocking, a pseudo-terminal's master: a read fails while nobody has the other end
    // open).
    explicit StampedRecords(int descriptor);

    // Waits until `count` records have arrived in all; false when `timeout` passed first.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout);

    std::size_t Count() const;
    std::vector<std::string> Records() const;
    // When record `index` arrived (its line feed).
    Clock::time_point ArrivedAt(std::size_t index) const;

  private:
    void Read(const std::stop_token& stop);
    // Whether anything was read.
    bool ReadAvailable();

    const int descriptor_;
    mutable std::mutex lock_;
    std::condition_variable recordCame_;
    std::string partial_;  // a record still arriving
    std::vector<std::string> records_;
    std::vector<Clock::time_point> arrived_;
    std::jthread reader_;  // last: it stops before what it fills goes
};

}  // namespace sondrel::test
