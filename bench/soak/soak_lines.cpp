/*
 * Checks feed lines as they arrive and sums them up by the minute. LineArrived fills the current
 * minute and the run's per-feed state; TakeMinute hands the minute over and starts another. One
 * lock guards both, so lines can arrive on one thread while another asks for the figures.
 */
#include "bench/soak/soak_lines.h"

#include "bench/support/schedule_figures.h"

namespace sondrel::bench {

SoakLines::SoakLines(const std::vector<RecordedFeed>& feeds, std::string pacedCategory)
    : pacedCategory_(std::move(pacedCategory)) {
    for (const RecordedFeed& feed : feeds) {
        feeds_[feed.category] = FeedState{feed.records, feed.gapMs};
    }
}

void SoakLines::LineArrived(std::string_view text, Clock::time_point arrived) {
    const auto line = ParseFeedLine(text);
    std::lock_guard guard(lock_);
    const auto feed = line ? feeds_.find(line->category) : feeds_.end();
    if (feed == feeds_.end()) {
        ++minute_.breaks;
        return;
    }
    FeedState& state = feed->second;
    const int expected = (state.lastSequence + 1) % state.records;
    // lastSequence then takes whatever came, so 8 after 5 is one break and 9 is in order again.
    if (line->sequence != expected) ++minute_.breaks;
    if (line->sequence < state.lastSequence) ++state.passes;
    state.lastSequence = line->sequence;
    ++state.count;
    ++minute_.records;

    if (feed->first != pacedCategory_) return;
    if (!firstPaced_) firstPaced_ = arrived;
    // With 2400 records, record 2399 of pass 0 and record 0 of pass 1 both give 2399 steps, so
    // both are due at the same moment.
    const auto steps =
        static_cast<std::int64_t>(state.passes) * (state.records - 1) + line->sequence;
    const auto due = *firstPaced_ + std::chrono::milliseconds(state.gapMs) * steps;
    minute_.pacedErrorsMs.push_back(Milliseconds(arrived - due));
}

SoakLines::Minute SoakLines::TakeMinute() {
    std::lock_guard guard(lock_);
    Minute taken = std::move(minute_);
    // The move leaves the plain counters as they were; without this they would count again in the
    // next minute.
    minute_ = Minute{};
    return taken;
}

std::optional<Clock::time_point> SoakLines::FirstPaced() const {
    std::lock_guard guard(lock_);
    return firstPaced_;
}

std::map<std::string, std::uint64_t> SoakLines::RecordsPerFeed() const {
    std::lock_guard guard(lock_);
    std::map<std::string, std::uint64_t> counts;
    for (const auto& [category, state] : feeds_) counts[category] = state.count;
    return counts;
}

}  // namespace sondrel::bench
