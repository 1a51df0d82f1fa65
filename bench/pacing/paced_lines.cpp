/*
 * Lets one thread deliver lines while another waits for or copies the paced ones, all state
 * sharing one lock.
 */
#include "bench/pacing/paced_lines.h"

#include "bench/support/recorded_feed.h"

namespace sondrel::bench {

void PacedLines::LineArrived(std::string_view text, Clock::time_point arrived) {
    const auto line = ParseFeedLine(text);
    std::lock_guard guard(lock_);
    if (!line) {
        ++unreadable_;
    } else if (line->category == category_) {
        paced_.push_back({line->sequence, arrived});
        arrived_.notify_all();
    } else {
        ++others_;
    }
}

bool PacedLines::WaitFor(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock_);
    // The count is tested before sleeping too, so lines already in return at once.
    return arrived_.wait_for(guard, timeout, [&] { return paced_.size() >= count; });
}

std::vector<PacedLines::Arrival> PacedLines::Paced() const {
    std::lock_guard guard(lock_);
    // The copy is finished before the guard unlocks, so later arrivals cannot disturb it.
    return paced_;
}

std::uint64_t PacedLines::Others() const {
    std::lock_guard guard(lock_);
    return others_;
}

std::uint64_t PacedLines::Unreadable() const {
    std::lock_guard guard(lock_);
    return unreadable_;
}

}  // namespace sondrel::bench
