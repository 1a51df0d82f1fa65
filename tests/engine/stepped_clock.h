// A pacing clock for several workers at once: time goes on only while every one of them
// sleeps, to the earliest moment one of them sleeps until, so each record leaves exactly at its
// moment whatever the threads do. Changes planned for a moment (a new speed, a pause) run when
// time reaches it and wake every sleeper to look at its moment again, as a change of the real
// playback clock does. A sleep past the end parks its worker until the run stops or a change
// comes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "engine/pacing_clock.h"

namespace sondrel::test {

class SteppedClock : public PacingClock {
  public:
    using Change = std::function<void(Clock::time_point)>;

    // `workers`: how many sleep on the clock; `end`: how long after Start time may go.
    SteppedClock(int workers, Clock::duration end) : workers_(workers), end_(start_ + end) {}

    Clock::time_point Start() const { return start_; }
    Clock::time_point Now() override {
        std::lock_guard guard(lock_);
        return now_;
    }
    // Runs `change` with the moment `after` Start once time reaches it (before any sleep that
    // ends then).
    void At(Clock::duration after, Change change) {
        std::lock_guard guard(lock_);
        planned_.emplace(start_ + after, std::move(change));
    }
    // Every worker sleeps past the end.
    bool AllParked() const {
        std::lock_guard guard(lock_);
        return parked_ == workers_;
    }

    bool SleepUntil(Clock::time_point due, const StopSignal& stop) override {
        std::unique_lock guard(lock_);
        const bool parks = due > end_;
        const std::uint64_t seen = wakes_;
        auto mine = dues_.end();
        if (parks) {
            ++parked_;
        } else {
            mine = dues_.insert(due);
        }
        GoOn();
        // The stop signal has no hold on this condition: it is looked at every 20 ms, which only
        // the end of a test waits for.
        while ((parks || now_ < due) && wakes_ == seen && !stop.Raised()) {
            changed_.wait_for(guard, std::chrono::milliseconds(20));
        }
        // A change wakes every sleeper and takes them all off the lists itself.
        if (wakes_ == seen) {
            if (parks) {
                --parked_;
            } else {
                dues_.erase(mine);
            }
        }
        return !stop.Raised();
    }
    bool SleepUntilOrChange(Clock::time_point due, const StopSignal& stop, SleepBreaker&,
                            std::uint64_t) override {
        return SleepUntil(due, stop);
    }

  private:
    // With every worker asleep: time goes to the earliest sleeper's moment, or to a planned
    // change that comes no later, which then runs and wakes them all. A sleeper woken at its
    // moment stays on the list until it has gone, so time cannot pass it meanwhile.
    void GoOn() {
        if (static_cast<int>(dues_.size()) + parked_ < workers_) return;
        if (!planned_.empty() && (dues_.empty() || planned_.begin()->first <= *dues_.begin())) {
            const auto change = planned_.begin();
            if (change->first > now_) now_ = change->first;
            change->second(now_);
            planned_.erase(change);
            ++wakes_;
            dues_.clear();  // none of them sleeps any more, until it comes back
            parked_ = 0;
        } else if (!dues_.empty() && *dues_.begin() > now_) {
            now_ = *dues_.begin();
        }
        changed_.notify_all();
    }

    mutable std::mutex lock_;
    std::condition_variable changed_;
    const int workers_;
    const Clock::time_point start_{std::chrono::hours(24)};
    const Clock::time_point end_;
    Clock::time_point now_ = start_;
    std::multiset<Clock::time_point> dues_;
    std::multimap<Clock::time_point, Change> planned_;
    std::uint64_t wakes_ = 0;
    int parked_ = 0;
};

}  // namespace sondrel::test
