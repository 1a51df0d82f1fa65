#include "engine/pausable_wait.h"

namespace sondrel {

bool PausableWait::Until(PacingClock::Clock::time_point& due,
                         PacingClock::Clock::duration pausedBefore,
                         DueTimeSchedule& schedule) const {
    for (;;) {
        if (!clock.SleepUntil(due, stop)) return false;
        if (control.Paused()) {
            status.Paused();
            if (!control.WaitWhilePaused(stop)) return false;
        }
        const auto shift = control.PausedTotal(clock.Now()) - pausedBefore;
        if (shift <= PacingClock::Clock::duration::zero()) return true;
        pausedBefore += shift;
        due += shift;
        schedule.Shift(shift);
        status.Waiting(due);
    }
}

}  // namespace sondrel
