/*
 * Counts bytes in a ring of one-second buckets, each marked with the second it stands for. A
 * bucket is cleared only when a newer second lands on it, so Read picks buckets by their mark and
 * not by their place.
 */
#include "engine/line_load.h"

#include <algorithm>

namespace sondrel {

LineLoad::Bucket* LineLoad::BucketFor(Clock::time_point when) {
    const std::int64_t second =
        std::max<std::int64_t>(0, std::chrono::floor<std::chrono::seconds>(when - start_).count());
    // With 12 buckets, second 14 takes over the place of second 2.
    Bucket& bucket = buckets_[static_cast<std::size_t>(second) % buckets_.size()];
    if (bucket.second > second) return nullptr;  // a count from long ago
    if (bucket.second != second) bucket = Bucket{second, 0, 0};
    return &bucket;
}

void LineLoad::Sent(std::uint64_t bytes, Clock::time_point when) {
    std::lock_guard guard(lock_);
    if (Bucket* bucket = BucketFor(when)) bucket->sent += bytes;
}

void LineLoad::Wanted(std::uint64_t bytes, Clock::time_point when) {
    std::lock_guard guard(lock_);
    if (Bucket* bucket = BucketFor(when)) bucket->wanted += bytes;
}

LineLoad::Rates LineLoad::Read(Clock::time_point now) const {
    const auto current = std::chrono::floor<std::chrono::seconds>(now - start_).count();
    // Whole seconds only: the second under way is not over yet.
    const std::int64_t first = std::max<std::int64_t>(0, current - kWindowSeconds);
    // At 3.7 s this averages seconds 0 to 2; at 25.2 s, seconds 15 to 24.
    const std::int64_t seconds = current - first;
    if (seconds <= 0) return {};
    std::uint64_t sent = 0;
    std::uint64_t wanted = 0;
    std::lock_guard guard(lock_);
    for (const Bucket& bucket : buckets_) {
        // Unused buckets hold -1 and `first` is at least 0, so they never match.
        if (bucket.second >= first && bucket.second < current) {
            sent += bucket.sent;
            wanted += bucket.wanted;
        }
    }
    return Rates{static_cast<double>(sent) / static_cast<double>(seconds),
                 static_cast<double>(wanted) / static_cast<double>(seconds)};
}

}  // namespace sondrel
