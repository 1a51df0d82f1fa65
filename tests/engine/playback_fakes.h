// Fakes for driving playback workers in tests: events that record every report and a
// pacing clock that never sleeps but records the moments the worker asked to wait for.
#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/pacing_clock.h"
#include "engine/playback_events.h"
#include "platform/thread_scheduling.h"
#include "tests/support/raw_record.h"

namespace sondrel::test {

// Records every record sent and every file problem, as the workers report them.
class RecordingEvents : public PlaybackEvents {
  public:
    struct Problem {
        FileProblem problem;
        std::string fileName;
        friend bool operator==(const Problem&, const Problem&) = default;
    };

    void RecordSent(const std::string& payload) override {
        std::lock_guard guard(lock_);
        sent_.push_back(payload);
    }
    void FileProblemFound(FileProblem problem, const std::string& fileName) override {
        std::lock_guard guard(lock_);
        problems_.push_back({problem, fileName});
    }
    void BadChecksumFound(const std::string& fileName, std::string_view record) override {
        std::lock_guard guard(lock_);
        badChecksums_.push_back(fileName + ": " + std::string(record));
    }
    void StartTimeNotReached(const std::string& category, std::int64_t startAtMs) override {
        std::lock_guard guard(lock_);
        startsNotReached_.push_back(category + " " + std::to_string(startAtMs));
    }

    std::vector<std::string> Sent() const {
        std::lock_guard guard(lock_);
        return sent_;
    }
    std::vector<Problem> Problems() const {
        std::lock_guard guard(lock_);
        return problems_;
    }
    // "<file>: <record>" for each bad checksum told.
    std::vector<std::string> BadChecksums() const {
        std::lock_guard guard(lock_);
        return badChecksums_;
    }

    // "<category> <start time in ms>" for each start time not reached.
    std::vector<std::string> StartsNotReached() const {
        std::lock_guard guard(lock_);
        return startsNotReached_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::string> sent_;
    std::vector<Problem> problems_;
    std::vector<std::string> badChecksums_;
    std::vector<std::string> startsNotReached_;
};

// Records the roles a thread asked for, granting them unless told to refuse real-time priority.
class RecordingScheduling : public ThreadScheduling {
  public:
    explicit RecordingScheduling(bool grantsMoments = true) : grantsMoments_(grantsMoments) {}

    bool Assume(ThreadRole role) override {
        std::lock_guard guard(lock_);
        roles_.push_back(role);
        return role != ThreadRole::kMoment || grantsMoments_;
    }
    std::vector<ThreadRole> Roles() const {
        std::lock_guard guard(lock_);
        return roles_;
    }

  private:
    const bool grantsMoments_;
    mutable std::mutex lock_;
    std::vector<ThreadRole> roles_;
};

// Time stands still except that each sleep moves it to the moment slept until, and a test may
// move it on itself (as a pause that lasts past a record's moment needs). After `budget` sleeps
// the worker is parked: its next sleep lasts until the run is stopped.
class FakeClock : public PacingClock {
  public:
    explicit FakeClock(int budget) : budget_(budget) {}

    Clock::time_point Now() override {
        std::lock_guard guard(lock_);
        return now_;
    }
    // The wall clock goes with the fake one, from kWallStart at its start.
    std::chrono::system_clock::time_point WallNow() override {
        std::lock_guard guard(lock_);
        return kWallStart + (now_ - start_);
    }
    static constexpr std::chrono::system_clock::time_point kWallStart{
        std::chrono::sys_days(std::chrono::year(2026) / 12 / 17) + std::chrono::hours(4) +
        std::chrono::minutes(46) + std::chrono::seconds(5)};
    bool SleepUntil(Clock::time_point due, const StopSignal& stop) override {
        {
            std::lock_guard guard(lock_);
            if (budget_ > 0) {
                --budget_;
                waits_.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                    due - (dues_.empty() ? start_ : dues_.back())));
                dues_.push_back(due);
                const std::size_t index = dues_.size() - 1;
                const auto late = lateWakes_.find(index);
                const Clock::time_point woke = late == lateWakes_.end() ? due : due + late->second;
                if (woke > now_) now_ = woke;
                if (onSleep_) onSleep_(index, due);
                return !stop.Raised();
            }
            parked_ = true;
        }
        stop.WaitFor(std::chrono::hours(1));
        return false;
    }

    // Called (under the clock's lock, so it must not call the clock) at each counted sleep with
    // its 0-based number and the moment it slept until, which is now.
    void OnSleep(std::function<void(std::size_t, Clock::time_point)> hook) {
        onSleep_ = std::move(hook);
    }
    // Sleep number `index` (0-based) wakes `by` after the moment it slept until, as a thread
    // the system schedules late does.
    void WakeLate(std::size_t index, Clock::duration by) {
        std::lock_guard guard(lock_);
        lateWakes_[index] = by;
    }
    // The moment the clock starts at.
    Clock::time_point Start() const { return start_; }
    // Moves time on to `when` (never back).
    void AdvanceTo(Clock::time_point when) {
        std::lock_guard guard(lock_);
        if (when > now_) now_ = when;
    }
    bool Parked() const {
        std::lock_guard guard(lock_);
        return parked_;
    }
    // The wait of each counted sleep: from the previous due moment (the first from the start).
    std::vector<std::chrono::milliseconds> Waits() const {
        std::lock_guard guard(lock_);
        return waits_;
    }

  private:
    mutable std::mutex lock_;
    const Clock::time_point start_{std::chrono::hours(24)};
    Clock::time_point now_ = start_;
    std::vector<Clock::time_point> dues_;
    std::vector<std::chrono::milliseconds> waits_;
    std::function<void(std::size_t, Clock::time_point)> onSleep_;
    std::map<std::size_t, Clock::duration> lateWakes_;
    int budget_;
    bool parked_ = false;
};

}  // namespace sondrel::test
