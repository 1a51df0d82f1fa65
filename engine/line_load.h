// How much a run asks of its line: the bytes sent, and the bytes the recordings wanted sent
// (counted at each record's due moment, whether it left then or later), over the last ten
// seconds. When the recordings want more than the line carries, the feeds fall behind; this is
// how that is told instead of happening silently.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace sondrel {

class LineLoad {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kWindowSeconds = 10;

    void Sent(std::uint64_t bytes, Clock::time_point when);
    void Wanted(std::uint64_t bytes, Clock::time_point when);

    struct Rates {
        double sentPerSecond = 0;    // bytes/s over the window
        double wantedPerSecond = 0;  // bytes/s over the window
    };
    // The rates over the kWindowSeconds whole seconds before `now` (fewer at the start of a run,
    // counted from `start`).
    Rates Read(Clock::time_point now) const;

    explicit LineLoad(Clock::time_point start) : start_(start) {}

  private:
    struct Bucket {
        std::int64_t second = -1;  // since start_
        std::uint64_t sent = 0;
        std::uint64_t wanted = 0;
    };
    Bucket& BucketFor(Clock::time_point when);  // with lock_ held

    const Clock::time_point start_;
    mutable std::mutex lock_;
    std::array<Bucket, kWindowSeconds + 1> buckets_{};
};

}  // namespace sondrel
