#include "engine/playback_clock.h"

#include <cmath>

namespace sondrel {

void PlaybackClock::Restart(Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        anchor_ = now;
        anchorPosition_ = Recorded::zero();
        if (pausedAt_) pausedAt_ = now;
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
    if (pausedAt_ || now <= anchor_ || speed_ == kMaxSpeed) return anchorPosition_;
    const double run = static_cast<double>((now - anchor_).count()) * speed_;
    return anchorPosition_ + Recorded(std::llround(run));
}

std::optional<PlaybackClock::Clock::time_point> PlaybackClock::MomentOf(
    Recorded position, Clock::time_point now) const {
    std::lock_guard guard(lock_);
    if (pausedAt_) return std::nullopt;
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
