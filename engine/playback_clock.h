// The run's one playback clock: the recorded moment it stands at, how fast it goes and whether
// it is held. Every worker of a run lays its own recorded gaps on it, so speed and pause act on
// every feed at once and feeds that were in step stay in step.
//
// The clock counts recorded time from its origin (Restart, at the start of a run). It runs at
// its speed on the pacing clock: a change of speed or a pause takes the moment it comes at, and
// the part of a wait not yet spent goes at the new speed, so there is neither a burst nor a
// drift. kMaxSpeed plays without waits, as fast as the output takes the records: the clock stands
// still there, and a feed's records are due at once.
//
// Every change is counted (Changes), and wakes whoever sleeps towards a moment of the clock so
// that it can look again. Pause also keeps its length as a running total on the pacing clock,
// for a wait that a poll interval gives in wall-clock seconds. Stop ends a paused wait: whoever
// raises a run's stop signal calls WakeAll.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "engine/pacing_clock.h"
#include "platform/stop_signal.h"

namespace sondrel {

class PlaybackClock : public SleepBreaker {
  public:
    using Clock = std::chrono::steady_clock;
    // Recorded time from the clock's origin.
    using Recorded = std::chrono::nanoseconds;

    static constexpr double kMaxSpeed = 0.0;  // no waits
    static constexpr double kSlowest = 0.1;
    static constexpr double kFastest = 100.0;

    // Every `now` is the pacing clock's.

    // The clock stands at its origin at `now`; speed and pause stay as they are.
    void Restart(Clock::time_point now);

    // False (nothing changed) for a factor outside kSlowest..kFastest that is not kMaxSpeed.
    bool SetSpeed(double factor, Clock::time_point now);
    double Speed() const;

    void Pause(Clock::time_point now);
    void Resume(Clock::time_point now);
    bool Paused() const;
    // The length of every pause so far, the current one up to `now` included.
    Clock::duration PausedTotal(Clock::time_point now) const;

    // The recorded moment the clock stands at `now`.
    Recorded Position(Clock::time_point now) const;
    // When the clock, going on as it goes now, reaches `position` (in the past for a moment it
    // has passed); `now` at max speed; none while it is held.
    std::optional<Clock::time_point> MomentOf(Recorded position, Clock::time_point now) const;

    // Returns once not paused (true) or once `stop` is raised (false).
    bool WaitWhilePaused(const StopSignal& stop);
    // Wakes every wait on the clock to look at its stop signal; after raising one.
    void WakeAll();

    std::uint64_t Changes() const override;
    void SleepUntil(Clock::time_point due, std::uint64_t seen, const StopSignal& stop) override;

  private:
    Recorded PositionLocked(Clock::time_point now) const;
    // Moves the anchor to `now`, where the clock stands then; the lock held.
    void Reanchor(Clock::time_point now);
    void Changed();  // the lock held

    mutable std::mutex lock_;
    std::condition_variable changed_;
    double speed_ = 1.0;
    // The clock stood at `anchorPosition_` at `anchor_` and has run at speed_ since, unless held.
    Clock::time_point anchor_{};
    Recorded anchorPosition_{};
    std::optional<Clock::time_point> pausedAt_;
    Clock::duration pausedBefore_{};  // pauses that have ended
    std::uint64_t changes_ = 0;
};

}  // namespace sondrel
