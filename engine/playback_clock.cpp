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

// A record whose date does not scan counts from its day of the year (RecordedMs): it falls in
// 1970's first year, where no recording is.
constexpr std::int64_t kUndatedBeforeMs = 366LL * 24 * 60 * 60 * 1000;

bool Dated(const PlaybackClock::Arrival& arrival) {
    const std::optional<std::int64_t> first =
        arrival.chainFirstMs ? arrival.chainFirstMs : arrival.foundMs;
    return !first || *first >= kUndatedBeforeMs;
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
        starting_ = false;
        seated_ = 0;
        arrived_ = 0;
        readied_ = 0;
        standings_.clear();
        soughtMs_.reset();
        timeline_.reset();
        earliestMs_.reset();
        latestMs_.reset();
        startTimeMs_.reset();
        earliestFoundMs_.reset();
        undatedEarliestMs_.reset();
        undatedLatestMs_.reset();
        undatedStartTimeMs_.reset();
        undatedFoundMs_.reset();
        startShiftMs_ = 0;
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
    if (HeldLocked()) return anchorPosition_;
    if (speed_ == kMaxSpeed) {
        // The clock stands where the slowest feed does: what has left of every feed.
        const std::optional<Recorded> slowest = SlowestLocked();
        return slowest ? std::max(anchorPosition_, *slowest) : anchorPosition_;
    }
    if (now <= anchor_) return anchorPosition_;
    const double run = static_cast<double>((now - anchor_).count()) * speed_;
    return anchorPosition_ + Recorded(std::llround(run));
}

std::optional<PlaybackClock::Clock::time_point> PlaybackClock::MomentOf(
    Recorded position, Clock::time_point now) const {
    std::lock_guard guard(lock_);
    if (HeldLocked()) return std::nullopt;
    if (speed_ == kMaxSpeed) return now;
    const double ahead = static_cast<double>((position - anchorPosition_).count()) / speed_;
    return anchor_ + Clock::duration(std::llround(ahead));
}

void PlaybackClock::Reanchor(Clock::time_point now) {
    // At max speed the clock stands where the slowest feed does, whenever the change comes.
    if (speed_ == kMaxSpeed && !HeldLocked()) {
        anchorPosition_ = PositionLocked(now);
        anchor_ = std::max(anchor_, now);
        return;
    }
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
    changed_.wait(guard, [&] { return !HeldLocked() || gathering_ != gathering || stop.Raised(); });
    return !stop.Raised();
}

std::optional<PlaybackClock::Timeline> PlaybackClock::GetTimeline() const {
    std::lock_guard guard(lock_);
    return timeline_;
}

bool PlaybackClock::Seek(Recorded position, Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        if (!timeline_) return false;
        position = std::max(position, Recorded::zero());
        ++gathering_;
        gatheringOn_ = true;
        starting_ = false;
        arrived_ = 0;
        readied_ = 0;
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
    for (std::size_t i = 0; i < feeds; ++i) {
        seats.push_back(Seat(*this, pacing, run_, gathering_, standings_.size()));
        standings_.push_back({true, anchorPosition_});
    }
    return seats;
}

PlaybackClock::Arrived PlaybackClock::ArriveLocked(std::uint64_t run, std::uint64_t gathering,
                                                   const Arrival& arrival, Clock::time_point now) {
    if (run != run_) return Arrived::kLate;  // a run that has been replaced: it is stopping
    if (gathering != gathering_) return Arrived::kStale;
    if (!gatheringOn_) return Arrived::kLate;
    ++arrived_;
    if (!timeline_) {
        const bool dated = Dated(arrival);
        KeepLeast(dated ? earliestMs_ : undatedEarliestMs_, arrival.chainFirstMs);
        KeepGreatest(dated ? latestMs_ : undatedLatestMs_, arrival.chainLastMs);
        KeepLeast(dated ? startTimeMs_ : undatedStartTimeMs_, arrival.startTimeMs);
        KeepLeast(dated ? earliestFoundMs_ : undatedFoundMs_, arrival.foundMs);
    }
    CompleteIfAllArrived(now);
    return Arrived::kCounted;
}

void PlaybackClock::Leave(const Seat& seat, Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        if (seat.run_ != run_ || seated_ == 0) return;
        --seated_;
        if (seat.index_ < standings_.size()) standings_[seat.index_].seated = false;
        const bool counted = seat.arrivedAt_ == gathering_ && arrived_ > 0;
        if (gatheringOn_ && counted) {
            --arrived_;
        } else if (starting_ && counted) {
            --arrived_;
            if (seat.readyAt_ == gathering_ && readied_ > 0) --readied_;
        }
        CompleteIfAllArrived(now);
        StartIfAllReady(now);
        Changed();  // a feed held back at max speed may go on without it
    }
    changed_.notify_all();
}

void PlaybackClock::CompleteIfAllArrived(Clock::time_point now) {
    if (!gatheringOn_ || arrived_ < seated_) return;
    gatheringOn_ = false;
    if (!timeline_) {
        // Position zero is the earliest first record of the chains; a start time puts the clock
        // where that time stands. Chains whose dates do not scan count only when no chain's do.
        const bool dated = earliestMs_ || latestMs_ || startTimeMs_ || earliestFoundMs_;
        const auto& earliest = dated ? earliestMs_ : undatedEarliestMs_;
        const auto& latest = dated ? latestMs_ : undatedLatestMs_;
        const auto& startTime = dated ? startTimeMs_ : undatedStartTimeMs_;
        const auto& found = dated ? earliestFoundMs_ : undatedFoundMs_;
        const std::int64_t origin = earliest.value_or(found.value_or(0));
        const std::int64_t last = std::max(latest.value_or(origin), origin);
        timeline_ = Timeline{origin, std::chrono::milliseconds(last - origin)};
        anchorPosition_ = startTime ? Recorded(std::chrono::milliseconds(
                                          std::max<std::int64_t>(*startTime - origin, 0)))
                                    : Recorded::zero();
        // A start time before the recordings begin moves the clock on to their beginning: every
        // feed's start time moves with it.
        startShiftMs_ = startTime ? std::max<std::int64_t>(origin - *startTime, 0) : 0;
    }
    gatheredPosition_ = anchorPosition_;
    for (Standing& standing : standings_) standing.at = gatheredPosition_;
    // The clock starts once every feed counted has its first record ready to leave.
    starting_ = true;
    readied_ = 0;
    Changed();
    StartIfAllReady(now);
}

void PlaybackClock::StartIfAllReady(Clock::time_point now) {
    if (!starting_ || readied_ < arrived_) return;
    starting_ = false;
    anchor_ = std::max(anchor_, now);
    Changed();
}

std::optional<PlaybackClock::Recorded> PlaybackClock::SlowestLocked() const {
    std::optional<Recorded> slowest;
    for (const Standing& standing : standings_) {
        if (standing.seated && (!slowest || standing.at < *slowest)) slowest = standing.at;
    }
    return slowest;
}

std::optional<PlaybackClock::Recorded> PlaybackClock::LeadLocked(std::size_t index) const {
    std::optional<Recorded> others;
    for (std::size_t i = 0; i < standings_.size(); ++i) {
        const Standing& standing = standings_[i];
        if (i != index && standing.seated && (!others || standing.at < *others)) {
            others = standing.at;
        }
    }
    if (!others) return std::nullopt;
    return *others + kMaxLead;
}

PlaybackClock::Seat::Seat(Seat&& other) noexcept
    : clock_(other.clock_),
      pacing_(other.pacing_),
      run_(other.run_),
      joinedAt_(other.joinedAt_),
      index_(other.index_),
      arrivedAt_(other.arrivedAt_),
      readyAt_(other.readyAt_) {
    other.clock_ = nullptr;
}

PlaybackClock::Seat::~Seat() {
    if (clock_ != nullptr) clock_->Leave(*this, pacing_->Now());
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
    // The found record stands at its distance from the time sought: at the start, the start
    // time on its own record's day (feeds recorded on other dates, or whose dates do not scan,
    // are placed by their time of day); after a seek, the moment sought; for a feed that joined
    // a running clock, where the clock stands.
    std::int64_t fromMs = clock_->timeline_->originMs +
                          std::chrono::duration_cast<std::chrono::milliseconds>(position).count();
    if (arrival.startTimeMs) {
        fromMs = *arrival.startTimeMs + clock_->startShiftMs_;
    } else if (gathered && clock_->soughtMs_) {
        fromMs = *clock_->soughtMs_;
    }
    const Recorded ahead(std::chrono::milliseconds(*arrival.foundMs - fromMs));
    // A record further away than the longest single wait leaves after that wait and keeps its
    // offset against the clock, as any feed the pacing moves does.
    return position + std::clamp(ahead, Recorded::zero(), kPlacementCap);
}

void PlaybackClock::Seat::Ready() {
    const Clock::time_point now = pacing_->Now();
    {
        std::lock_guard guard(clock_->lock_);
        PlaybackClock& clock = *clock_;
        if (run_ != clock.run_ || !clock.starting_ || arrivedAt_ != clock.gathering_ ||
            readyAt_ == clock.gathering_) {
            return;
        }
        readyAt_ = clock.gathering_;
        ++clock.readied_;
        clock.StartIfAllReady(now);
    }
    clock_->changed_.notify_all();
}

void PlaybackClock::Seat::Stand(Recorded position) {
    bool wake = false;
    {
        std::lock_guard guard(clock_->lock_);
        PlaybackClock& clock = *clock_;
        if (run_ != clock.run_ || index_ >= clock.standings_.size()) return;
        if (clock.speed_ != kMaxSpeed || clock.heldSeats_ == 0) {
            clock.standings_[index_].at = position;
            return;
        }
        // A held feed waits for the slowest of the others, which need not be the slowest of
        // all (that may be the held feed itself): any move may let it go on, so it looks again.
        wake = clock.standings_[index_].at != position;
        clock.standings_[index_].at = position;
        if (wake) clock.Changed();
    }
    if (wake) clock_->changed_.notify_all();
}

std::optional<PlaybackClock::Clock::time_point> PlaybackClock::Seat::MomentOf(
    Recorded position, Clock::time_point now) const {
    {
        std::lock_guard guard(clock_->lock_);
        const PlaybackClock& clock = *clock_;
        if (clock.speed_ == kMaxSpeed && !clock.HeldLocked() && run_ == clock.run_) {
            const std::optional<Recorded> lead = clock.LeadLocked(index_);
            if (lead && position > *lead) return std::nullopt;
            return now;
        }
    }
    return clock_->MomentOf(position, now);
}

bool PlaybackClock::Seat::WaitWhileHeld(Recorded position, std::uint64_t gathering,
                                        const StopSignal& stop) {
    std::unique_lock guard(clock_->lock_);
    PlaybackClock& clock = *clock_;
    ++clock.heldSeats_;
    clock.changed_.wait(guard, [&] {
        if (stop.Raised() || clock.gathering_ != gathering) return true;
        if (clock.HeldLocked()) return false;
        if (clock.speed_ != kMaxSpeed || run_ != clock.run_) return true;
        // Held back, the feed goes on only once every other feed has caught up with it, so that
        // its next write can carry a whole lead's worth of records, not one at a time.
        const std::optional<Recorded> lead = clock.LeadLocked(index_);
        return !lead || position <= *lead - kMaxLead;
    });
    --clock.heldSeats_;
    return !stop.Raised();
}

std::optional<PlaybackClock::Recorded> PlaybackClock::Seat::Lead() const {
    std::lock_guard guard(clock_->lock_);
    if (run_ != clock_->run_ || clock_->speed_ != kMaxSpeed) return std::nullopt;
    return clock_->LeadLocked(index_);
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
