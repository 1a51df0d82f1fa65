#include "engine/playback_clock.h"

#include <algorithm>
#include <cmath>

namespace sondrel {

namespace {

void KeepLeast(std::optional<std::int64_t>& least, std::optional<std::int64_t> value) {
    if (value && (!least || *value < *least)) least = value;
}

void KeepGreatest(std::optional<std::int64_t>& greatest, std::optional<std::int64_t> value) {
    if (value && (!greatest || *value > *greatest)) greatest = value;
}

}  // namespace

void PlaybackClock::Restart(Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        anchor_ = now;
        anchorPosition_ = Recorded::zero();
        if (pausedAt_) pausedAt_ = now;
        ++run_;
        ++gathering_;
        gatheringOn_ = false;
        seated_ = 0;
        arrived_ = 0;
        soughtMs_.reset();
        timeline_.reset();
        earliestMs_.reset();
        latestMs_.reset();
        startTimeMs_.reset();
        earliestFoundMs_.reset();
        Changed();
    }
    changed_.notify_all();
}

bool PlaybackClock::SetSpeed(double factor, Clock::time_point now) {
    if (factor != kMaxSpeed && !(factor >= kSlowest && factor <= kFastest)) return false;
    {
        std::lock_guard guard(lock_);
        Reanchor(now);
        speed_ = factor;
        Changed();
    }
    changed_.notify_all();
    return true;
}

double PlaybackClock::Speed() const {
    std::lock_guard guard(lock_);
    return speed_;
}

void PlaybackClock::Pause(Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        if (pausedAt_) return;
        Reanchor(now);
        pausedAt_ = now;
        Changed();
    }
    changed_.notify_all();
}

void PlaybackClock::Resume(Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        if (!pausedAt_) return;
        if (now > *pausedAt_) pausedBefore_ += now - *pausedAt_;
        pausedAt_.reset();
        anchor_ = now;  // the clock goes on from where the pause held it
        Changed();
    }
    changed_.notify_all();
}

bool PlaybackClock::Paused() const {
    std::lock_guard guard(lock_);
    return pausedAt_.has_value();
}

PlaybackClock::Clock::duration PlaybackClock::PausedTotal(Clock::time_point now) const {
    std::lock_guard guard(lock_);
    Clock::duration total = pausedBefore_;
    if (pausedAt_ && now > *pausedAt_) total += now - *pausedAt_;
    return total;
}

PlaybackClock::Recorded PlaybackClock::Position(Clock::time_point now) const {
    std::lock_guard guard(lock_);
    return PositionLocked(now);
}

PlaybackClock::Recorded PlaybackClock::PositionLocked(Clock::time_point now) const {
    if (pausedAt_ || gatheringOn_ || now <= anchor_ || speed_ == kMaxSpeed) return anchorPosition_;
    const double run = static_cast<double>((now - anchor_).count()) * speed_;
    return anchorPosition_ + Recorded(std::llround(run));
}

std::optional<PlaybackClock::Clock::time_point> PlaybackClock::MomentOf(
    Recorded position, Clock::time_point now) const {
    std::lock_guard guard(lock_);
    if (pausedAt_ || gatheringOn_) return std::nullopt;
    if (speed_ == kMaxSpeed) return now;
    const double ahead = static_cast<double>((position - anchorPosition_).count()) / speed_;
    return anchor_ + Clock::duration(std::llround(ahead));
}

void PlaybackClock::Reanchor(Clock::time_point now) {
    // A change stamped before the anchor (a late caller) takes effect at the anchor.
    if (now <= anchor_) return;
    anchorPosition_ = PositionLocked(now);
    anchor_ = now;
}

void PlaybackClock::Changed() {
    ++changes_;
}

bool PlaybackClock::WaitWhilePaused(const StopSignal& stop) {
    std::unique_lock guard(lock_);
    // The stop is looked at under the lock that WakeAll takes, so a stop raised just before the
    // wait is never missed.
    changed_.wait(guard, [&] { return !pausedAt_ || stop.Raised(); });
    return !stop.Raised();
}

bool PlaybackClock::WaitWhileHeld(std::uint64_t gathering, const StopSignal& stop) {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] {
        return (!pausedAt_ && !gatheringOn_) || gathering_ != gathering || stop.Raised();
    });
    return !stop.Raised();
}

std::optional<PlaybackClock::Timeline> PlaybackClock::GetTimeline() const {
    std::lock_guard guard(lock_);
    return timeline_;
}

bool PlaybackClock::Seek(Recorded position, Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        if (speed_ == kMaxSpeed || !timeline_) return false;
        position = std::max(position, Recorded::zero());
        ++gathering_;
        gatheringOn_ = true;
        arrived_ = 0;
        soughtMs_ = timeline_->originMs +
                    std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
        anchorPosition_ = position;
        anchor_ = std::max(anchor_, now);
        Changed();
        CompleteIfAllArrived(now);  // a run without feeds has nothing to gather
    }
    changed_.notify_all();
    return true;
}

std::uint64_t PlaybackClock::Gathering() const {
    std::lock_guard guard(lock_);
    return gathering_;
}

PlaybackClock::Sought PlaybackClock::LatestSeek() const {
    std::lock_guard guard(lock_);
    return {gathering_, soughtMs_};
}

std::vector<PlaybackClock::Seat> PlaybackClock::TakeSeats(std::size_t feeds, PacingClock& pacing) {
    std::lock_guard guard(lock_);
    // The run's first feeds begin its start's gathering; feeds seated while it is on join it.
    if (!timeline_ && !gatheringOn_ && seated_ == 0 && feeds > 0) {
        ++gathering_;
        gatheringOn_ = true;
        arrived_ = 0;
    }
    seated_ += feeds;
    std::vector<Seat> seats;
    for (std::size_t i = 0; i < feeds; ++i) seats.push_back(Seat(*this, pacing, run_, gathering_));
    return seats;
}

PlaybackClock::Arrived PlaybackClock::ArriveLocked(std::uint64_t run, std::uint64_t gathering,
                                                   const Arrival& arrival, Clock::time_point now) {
    if (run != run_) return Arrived::kLate;  // a run that has been replaced: it is stopping
    if (gathering != gathering_) return Arrived::kStale;
    if (!gatheringOn_) return Arrived::kLate;
    ++arrived_;
    if (!timeline_) {
        KeepLeast(earliestMs_, arrival.chainFirstMs);
        KeepGreatest(latestMs_, arrival.chainLastMs);
        KeepLeast(startTimeMs_, arrival.startTimeMs);
        KeepLeast(earliestFoundMs_, arrival.foundMs);
    }
    CompleteIfAllArrived(now);
    return Arrived::kCounted;
}

void PlaybackClock::Leave(std::uint64_t run, std::uint64_t arrivedAt, Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        if (run != run_ || seated_ == 0) return;
        --seated_;
        if (gatheringOn_ && arrivedAt == gathering_ && arrived_ > 0) --arrived_;
        CompleteIfAllArrived(now);
    }
    changed_.notify_all();
}

void PlaybackClock::CompleteIfAllArrived(Clock::time_point now) {
    if (!gatheringOn_ || arrived_ < seated_) return;
    gatheringOn_ = false;
    if (!timeline_) {
        // Position zero is the earliest first record of the chains; a start time puts the clock
        // where that time stands.
        const std::int64_t origin = earliestMs_.value_or(earliestFoundMs_.value_or(0));
        const std::int64_t last = std::max(latestMs_.value_or(origin), origin);
        timeline_ = Timeline{origin, std::chrono::milliseconds(last - origin)};
        anchorPosition_ = startTimeMs_ ? Recorded(std::chrono::milliseconds(
                                             std::max<std::int64_t>(*startTimeMs_ - origin, 0)))
                                       : Recorded::zero();
    }
    anchor_ = std::max(anchor_, now);
    gatheredPosition_ = anchorPosition_;
    Changed();
}

PlaybackClock::Seat::Seat(Seat&& other) noexcept
    : clock_(other.clock_),
      pacing_(other.pacing_),
      run_(other.run_),
      joinedAt_(other.joinedAt_),
      arrivedAt_(other.arrivedAt_) {
    other.clock_ = nullptr;
}

PlaybackClock::Seat::~Seat() {
    if (clock_ != nullptr) clock_->Leave(run_, arrivedAt_, pacing_->Now());
}

PlaybackClock::Arrived PlaybackClock::Seat::Arrive(std::uint64_t gathering,
                                                   const Arrival& arrival) {
    const Clock::time_point now = pacing_->Now();
    Arrived arrived;
    {
        std::lock_guard guard(clock_->lock_);
        arrived = clock_->ArriveLocked(run_, gathering, arrival, now);
        if (arrived == Arrived::kCounted) arrivedAt_ = gathering;
    }
    clock_->changed_.notify_all();
    return arrived;
}

std::optional<PlaybackClock::Arrived> PlaybackClock::Seat::WaitGathered(const StopSignal& stop) {
    std::unique_lock guard(clock_->lock_);
    clock_->changed_.wait(guard, [&] {
        return !clock_->gatheringOn_ || clock_->gathering_ != arrivedAt_ || stop.Raised();
    });
    if (stop.Raised()) return std::nullopt;
    return clock_->gathering_ == arrivedAt_ ? Arrived::kCounted : Arrived::kStale;
}

PlaybackClock::Recorded PlaybackClock::Seat::Placed(const Arrival& arrival,
                                                    Clock::time_point now) const {
    std::lock_guard guard(clock_->lock_);
    // A feed the gathering counted stands where the gathering left the clock, however late its
    // thread woke; one that joined a running clock stands where the clock stands now.
    const bool gathered = arrivedAt_ == clock_->gathering_ && !clock_->gatheringOn_;
    const Recorded position = gathered ? clock_->gatheredPosition_ : clock_->PositionLocked(now);
    if (!arrival.foundMs || !clock_->timeline_) return position;
    return std::max(position, Recorded(std::chrono::milliseconds(*arrival.foundMs -
                                                                 clock_->timeline_->originMs)));
}

void PlaybackClock::WakeAll() {
    { std::lock_guard guard(lock_); }
    changed_.notify_all();
}

std::uint64_t PlaybackClock::Changes() const {
    std::lock_guard guard(lock_);
    return changes_;
}

void PlaybackClock::SleepUntil(Clock::time_point due, std::uint64_t seen, const StopSignal& stop) {
    std::unique_lock guard(lock_);
    changed_.wait_until(guard, due, [&] { return changes_ != seen || stop.Raised(); });
}

}  // namespace sondrel
