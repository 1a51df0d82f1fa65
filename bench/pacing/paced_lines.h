// The paced feed's lines as they arrive, told apart from the other feeds' by their first field;
// the others are only counted.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "bench/support/stamped_line_reader.h"

namespace sondrel::bench {

class PacedLines : public LineSink {
  public:
    struct Arrival {
        int sequence = -1;
        Clock::time_point arrived;
    };

    explicit PacedLines(std::string category) : category_(std::move(category)) {}

    void LineArrived(std::string_view text, Clock::time_point arrived) override;

    // Waits until `count` paced lines have arrived or `timeout` passed; true when they have.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout);

    std::vector<Arrival> Paced() const;
    std::uint64_t Others() const;
    std::uint64_t Unreadable() const;  // lines of no feed: broken or mixed records

  private:
    const std::string category_;
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<Arrival> paced_;
    std::uint64_t others_ = 0;
    std::uint64_t unreadable_ = 0;
};

}  // namespace sondrel::bench
