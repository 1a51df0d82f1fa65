// The time source of the workers' pacing, replaceable in tests.
#pragma once

#include <chrono>

#include "platform/stop_signal.h"

namespace sondrel {

class PacingClock {
  public:
    using Clock = std::chrono::steady_clock;
    virtual ~PacingClock() = default;
    virtual Clock::time_point Now() = 0;
    // Sleeps until `due` or until `stop` is raised; false when it was raised.
    virtual bool SleepUntil(Clock::time_point due, const StopSignal& stop) = 0;
};

// The real steady clock.
class SteadyPacingClock : public PacingClock {
  public:
    Clock::time_point Now() override { return Clock::now(); }
    bool SleepUntil(Clock::time_point due, const StopSignal& stop) override {
        return !stop.WaitUntil(due);
    }
};

}  // namespace sondrel
