#include "engine/pausable_wait.h"

namespace sondrel {

bool PausableWait::Until(PacingClock::Clock::time_point& due,
                         PacingClock::Clock::duration pausedBefore,
                         DueTimeSchedule& schedule) const {
    for (;;) {
        if (!clock.SleepUntil(due, stop)) return false;
        if (playbackClock.Paused()) {
            status.Paused();
            if (!playbackClock.WaitWhilePaused(stop)) return false;
        }
        const auto shift = playbackClock.PausedTotal(clock.Now()) - pausedBefore;
        if (shift <= PacingClock::Clock::duration::zero()) return true;
        pausedBefore += shift;
        due += shift;
        schedule.Shift(shift);
        status.Waiting(due);
    }
}

PausableWait::End PausableWait::UntilRecorded(PlaybackClock::Recorded position,
                                              PacingClock::Clock::time_point& due,
                                              std::uint64_t gathering) const {
    for (bool slept = false;;) {
        // Read before the moment, so a change made after it cuts the sleep short.
        const std::uint64_t seen = playbackClock.Changes();
        if (playbackClock.Gathering() != gathering) return End::kSought;
        const auto now = clock.Now();
        const auto moment =
            seat ? seat->MomentOf(position, now) : playbackClock.MomentOf(position, now);
        if (!moment) {
            if (playbackClock.Paused()) status.Paused();
            const bool goOn = seat ? seat->WaitWhileHeld(position, gathering, stop)
                                   : playbackClock.WaitWhileHeld(gathering, stop);
            if (!goOn) return End::kStopped;
            slept = false;  // the moment has moved: a sleep towards it comes first
            continue;
        }
        // Once a sleep has ended with the moment passed, the record is due: even at the very
        // moment, it leaves.
        if (slept && now >= *moment) {
            due = *moment;
            return End::kReached;
        }
        if (*moment != due) {
            due = *moment;
            status.Waiting(due);
        }
        if (!clock.SleepUntilOrChange(due, stop, playbackClock, seen)) return End::kStopped;
        slept = true;
    }
}

}  // namespace sondrel
