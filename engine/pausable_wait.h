// The wait for one record's moment, with the run's pauses in it.
//
// A pause that falls into the wait moves the record, and with it the schedule, by its length;
// one that comes after the moment holds the record until Resume. The status shows each.
#pragma once

#include <chrono>

#include "engine/feed_status_writer.h"
#include "engine/pacing.h"
#include "engine/pacing_clock.h"
#include "engine/playback_control.h"
#include "platform/stop_signal.h"

namespace sondrel {

struct PausableWait {
    PacingClock& clock;
    PlaybackControl& control;
    const StopSignal& stop;
    FeedStatusWriter& status;

    // Waits until `due`, the moment `schedule` gave when `control` had been paused for
    // `pausedBefore` in all; moves `due` and `schedule` by every pause that fell into the wait.
    // False when `stop` was raised.
    bool Until(PacingClock::Clock::time_point& due, PacingClock::Clock::duration pausedBefore,
               DueTimeSchedule& schedule) const;
};

}  // namespace sondrel
