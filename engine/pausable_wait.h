// The wait for one record's moment, with the run's pauses in it.
//
// A record paced by its recorded time waits until the run's playback clock reaches its recorded
// moment: a pause or a change of speed moves that moment on the pacing clock, and the wait looks
// again after each, and a seek ends it. A record paced by a poll interval waits for a moment on the
// pacing clock: a pause that falls into the wait moves the record, and with it the schedule, by its
// length; one that comes after the moment holds the record until Resume. The status shows each.
#pragma once

#include <chrono>

#include "engine/feed_status_writer.h"
#include "engine/pacing.h"
#include "engine/pacing_clock.h"
#include "engine/playback_clock.h"
#include "platform/stop_signal.h"

namespace sondrel {

struct PausableWait {
    PacingClock& clock;
    PlaybackClock& playbackClock;
    const StopSignal& stop;
    FeedStatusWriter& status;
    // The feed's seat at the clock: at max speed it keeps the feed in step with the others.
    PlaybackClock::Seat* seat = nullptr;

    // Waits until `due`, the moment `schedule` gave when `playbackClock` had been paused for
    // `pausedBefore` in all; moves `due` and `schedule` by every pause that fell into the wait.
    // False when `stop` was raised.
    bool Until(PacingClock::Clock::time_point& due, PacingClock::Clock::duration pausedBefore,
               DueTimeSchedule& schedule) const;

    enum class End { kReached, kStopped, kSought };
    // Waits until the playback clock stands at `position`; `due` is the moment that was
    // expected and becomes the one at which it was reached. kSought once a gathering newer than
    // `gathering` has begun (the run was sought: the position no longer counts).
    End UntilRecorded(PlaybackClock::Recorded position, PacingClock::Clock::time_point& due,
                      std::uint64_t gathering) const;
};

}  // namespace sondrel
