/*
 * Keeps a speed and a pause state behind one mutex, shared by threads that change them and threads
 * that wait. Pause lengths add up from the callers' `now` values, so these must all come from one
 * clock. After raising a stop signal, call WakeAll so that a paused waiter looks at it.
 */
#include "engine/playback_control.h"

namespace sondrel {

bool PlaybackControl::SetSpeed(double factor) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (factor != kMaxSpeed && !(factor >= kSlowest && factor <= kFastest)) return false;
    std::lock_guard guard(lock_);
    speed_ = factor;
    return true;
}

double PlaybackControl::Speed() const {
    std::lock_guard guard(lock_);
    return speed_;
}

PlaybackControl::Clock::duration PlaybackControl::Scaled(std::chrono::milliseconds wait,
                                                         double speed) {
    // Returns before the division; otherwise 1000 ms at speed 2 gives 500 ms.
    if (speed == kMaxSpeed) return Clock::duration::zero();
    const std::chrono::duration<double, std::milli> scaled(static_cast<double>(wait.count()) /
                                                           speed);
    return std::chrono::duration_cast<Clock::duration>(scaled);
}

void PlaybackControl::Pause(Clock::time_point now) {
    std::lock_guard guard(lock_);
    // A repeated Pause keeps the first moment, so the pause's length is not cut short.
    if (!pausedAt_) pausedAt_ = now;
}

void PlaybackControl::Resume(Clock::time_point now) {
    {
        std::lock_guard guard(lock_);
        if (!pausedAt_) return;
        if (now > *pausedAt_) pausedBefore_ += now - *pausedAt_;
        pausedAt_.reset();
    }
    changed_.notify_all();
}

bool PlaybackControl::Paused() const {
    std::lock_guard guard(lock_);
    return pausedAt_.has_value();
}

PlaybackControl::Clock::duration PlaybackControl::PausedTotal(Clock::time_point now) const {
    std::lock_guard guard(lock_);
    Clock::duration total = pausedBefore_;
    // With 3 s of ended pauses and 2 s into this one, the total is 5 s.
    if (pausedAt_ && now > *pausedAt_) total += now - *pausedAt_;
    return total;
}

bool PlaybackControl::WaitWhilePaused(const StopSignal& stop) {
    std::unique_lock guard(lock_);
    // The stop is looked at under the lock that WakeAll takes, so a stop raised just before the
    // wait is never missed.
    changed_.wait(guard, [&] { return !pausedAt_ || stop.Raised(); });
    // A raised stop wins even when nothing is paused.
    return !stop.Raised();
}

void PlaybackControl::WakeAll() {
    { std::lock_guard guard(lock_); }
    changed_.notify_all();
}

}  // namespace sondrel
