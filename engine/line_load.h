// How much a run asks of its line: the bytes sent (counted when they began to leave), and the
// bytes the recordings wanted sent (counted at each record's due moment once it has come,
// whether the record left then or later), over the last ten seconds. When the recordings want more
// than the line carries, the feeds fall behind; this is how that is told instead of happening
// silently.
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
    // The bucket of the second `when` falls in; none when that second is older than the one
    // the bucket holds now (out of every window that can still be read). With lock_ held.
    Bucket* BucketFor(Clock::time_point when);

    const Clock::time_point start_;
    mutable std::mutex lock_;
    // The window's seconds, the second under way, and one more, so that a count a little ahead
    // of a reader's clock never takes the slot of a second the reader still counts.
    std::array<Bucket, kWindowSeconds + 2> buckets_{};
};

}  // namespace sondrel
