// The time source of the workers' pacing, replaceable in tests.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/stop_signal.h"

namespace sondrel {

// What else cuts a sleep short: a change of the run's playback clock (engine/playback_clock.h),
// after which a moment counted on it has moved.
class SleepBreaker {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~SleepBreaker() = default;
    // The number of changes so far.
    virtual std::uint64_t Changes() const = 0;
    // Sleeps on the steady clock until `due`, until `stop` is raised or until Changes is no
    // longer `seen`.
    virtual void SleepUntil(Clock::time_point due, std::uint64_t seen, const StopSignal& stop) = 0;
};

class PacingClock {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~PacingClock() = default;
    virtual Clock::time_point Now() = 0;
    // The wall clock (UTC), for what a record says about the time it leaves, never for pacing.
    virtual std::chrono::system_clock::time_point WallNow() {
        return std::chrono::system_clock::now();
    }
    // Sleeps until `due` or until `stop` is raised; false when it was raised.
    virtual bool SleepUntil(Clock::time_point due, const StopSignal& stop) = 0;
    // The same, cut short too when `breaker` changes after `seen` (the caller then looks at
    // the moment again).
    virtual bool SleepUntilOrChange(Clock::time_point due, const StopSignal& stop,
                                    SleepBreaker& breaker, std::uint64_t seen) {
        (void)breaker;
        (void)seen;
        return SleepUntil(due, stop);
    }
};

// The real steady clock.
class SteadyPacingClock : public PacingClock {
  public:
    Clock::time_point Now() override { return Clock::now(); }
    bool SleepUntil(Clock::time_point due, const StopSignal& stop) override {
        return !stop.WaitUntil(due);
    }
    bool SleepUntilOrChange(Clock::time_point due, const StopSignal& stop, SleepBreaker& breaker,
                            std::uint64_t seen) override {
        breaker.SleepUntil(due, seen, stop);
        return !stop.Raised();
    }
};

}  // namespace sondrel
