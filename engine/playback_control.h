// How fast the feeds of a session play, and whether they are held: one object every worker of
// every run of a session reads.
//
// Speed divides the waits taken from the recorded times (after the 300000 ms cap); a poll
// interval is taken as written. kMaxSpeed plays without waits, as fast as the output takes the
// records, each still one send under the write lock. A new speed applies from each worker's next
// wait on, so it brings neither a burst nor a drift.
//
// Pause holds every worker before its next record. The pause's length is kept as a running
// total on the pacing clock, so a worker that was waiting when it came moves its schedule by
// exactly the part of the pause that fell into its wait: nothing due during a pause is sent in
// a burst after it. Stop ends a paused wait: whoever raises a run's stop signal calls WakeAll.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "platform/stop_signal.h"

namespace sondrel {

class PlaybackControl {
  public:
    using Clock = std::chrono::steady_clock;

    static constexpr double kMaxSpeed = 0.0;  // no waits
    static constexpr double kSlowest = 0.1;
    static constexpr double kFastest = 100.0;

    // False (nothing changed) for a factor outside kSlowest..kFastest that is not kMaxSpeed.
    bool SetSpeed(double factor);
    double Speed() const;
    // `wait` as `speed` (one that Speed returned) makes it (kMaxSpeed: none).
    static Clock::duration Scaled(std::chrono::milliseconds wait, double speed);

    // `now` is the pacing clock's.
    void Pause(Clock::time_point now);
    void Resume(Clock::time_point now);
    bool Paused() const;
    // The length of every pause so far, the current one up to `now` included.
    Clock::duration PausedTotal(Clock::time_point now) const;

    // Returns once not paused (true) or once `stop` is raised (false).
    bool WaitWhilePaused(const StopSignal& stop);
    // Wakes every WaitWhilePaused to look at its stop signal; after raising one.
    void WakeAll();

  private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    double speed_ = 1.0;
    std::optional<Clock::time_point> pausedAt_;
    Clock::duration pausedBefore_{};  // pauses that have ended
};

}  // namespace sondrel
