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
// Gathering. At the start of a run and after every seek the clock stands still until each feed
// of the run has its first record in hand (a feed takes a Seat before its thread starts and
// Arrives once it has found its record), and then until each is Ready to send it (its file open,
// the record read and paced): the clock starts at that moment, so a slow file read or chain
// search never makes one feed's first record late and every later one early against it, and the
// first gap is the recorded gap like every other. The start's gathering also
// gives the clock its timeline: position zero is the earliest first record of the feeds'
// chains, its length runs to the latest last record. A seek moves the clock to a position of
// that timeline and begins a new gathering; a feed sees it by its number (Gathering), goes to
// its first record at or after the moment sought and Arrives again. A found record stands at its
// recorded distance from the moment sought (at the start: from the start time on its own
// record's day), but never more than kPlacementCap beyond it, the longest any one wait may be.
// Whatever a feed had due
// before the seek it drops: under its write lock it checks the gathering number once more, so
// the check and the write are one step against a seek.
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
#include <vector>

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
    // The longest a found record stands beyond the moment sought, as the longest single wait.
    static constexpr Recorded kPlacementCap = std::chrono::seconds(300);
    // At max speed: how far of recorded time a feed's record may be ahead of every other feed's.
    static constexpr Recorded kMaxLead = std::chrono::seconds(1);

    // Every `now` is the pacing clock's.

    // The clock stands at its origin at `now` for a new run, without timeline and without
    // feeds; speed and pause stay as they are.
    void Restart(Clock::time_point now);

    // False (nothing changed) for a factor outside kSlowest..kFastest that is not kMaxSpeed.
    bool SetSpeed(double factor, Clock::time_point now);
    double Speed() const;

    void Pause(Clock::time_point now);
    void Resume(Clock::time_point now);
    bool Paused() const;
    // The length of every pause so far, the current one up to `now` included.
    Clock::duration PausedTotal(Clock::time_point now) const;

    // The recorded moment the clock stands at `now` (at max speed: where the slowest feed stands).
    Recorded Position(Clock::time_point now) const;
    // When the clock, going on as it goes now, reaches `position` (in the past for a moment it
    // has passed); `now` at max speed (a Seat's MomentOf keeps the feeds in step there); none
    // while it is held.
    std::optional<Clock::time_point> MomentOf(Recorded position, Clock::time_point now) const;

    // Returns once not paused (true) or once `stop` is raised (false).
    bool WaitWhilePaused(const StopSignal& stop);
    // Returns once the clock is neither paused nor gathering, or a gathering newer than
    // `gathering` has begun (true), or once `stop` is raised (false).
    bool WaitWhileHeld(std::uint64_t gathering, const StopSignal& stop);

    // What the start's gathering learnt: the recorded moment (RecordedMs) of position zero and
    // the timeline's length.
    struct Timeline {
        std::int64_t originMs = 0;
        Recorded length{};
    };
    std::optional<Timeline> GetTimeline() const;

    // Moves the clock to `position` (clamped to zero and up) and gathers the feeds there; paused
    // or not, at max speed or not, it stays so. False (nothing changed) before the timeline is
    // known.
    bool Seek(Recorded position, Clock::time_point now);
    // The number of the latest gathering (the start's or a seek's).
    std::uint64_t Gathering() const;
    // Where the latest gathering stands: its number and the recorded moment (RecordedMs) sought,
    // none for the start's.
    struct Sought {
        std::uint64_t gathering = 0;
        std::optional<std::int64_t> recordedMs;
    };
    Sought LatestSeek() const;

    // What a feed brings to a gathering.
    struct Arrival {
        // The recorded moment of the record the feed goes on with, when it was found at the time
        // asked for (the start time, or the moment sought); it then leaves at its recorded
        // distance from that time. None: the feed begins at its start, at once.
        std::optional<std::int64_t> foundMs;
        // At the start: the recorded time the start time stands for on the feed's found record's
        // day (the found record stands at its distance from it), and the span of its chain
        // (start_point.h). A chain whose dates do not scan (its moments fall in 1970, counted
        // from the day of the year) adds to the timeline only when no feed's dates scan.
        std::optional<std::int64_t> startTimeMs;
        std::optional<std::int64_t> chainFirstMs;
        std::optional<std::int64_t> chainLastMs;
    };
    // How an arrival went.
    enum class Arrived {
        kCounted,  // the gathering counts the feed; Placed tells where its record stands
        kLate,     // no gathering is on (the feed joined a running clock): it goes on at once
        kStale,    // a newer gathering began: the feed looks at LatestSeek again
    };

    // A feed's place in the run's gatherings; leaving it (on destruction) counts the feed out
    // of every later gathering. Taken before the feed's thread starts.
    class Seat {
      public:
        Seat(Seat&& other) noexcept;
        Seat(const Seat&) = delete;
        Seat& operator=(const Seat&) = delete;
        Seat& operator=(Seat&&) = delete;
        ~Seat();

        // Arrives at gathering number `gathering`.
        Arrived Arrive(std::uint64_t gathering, const Arrival& arrival);
        // Waits until the gathering it arrived at is complete (kCounted), or a newer one begins
        // (kStale), or `stop` is raised (false and nothing else).
        std::optional<Arrived> WaitGathered(const StopSignal& stop);
        // Where the record the feed arrived with stands on the clock: where the gathering left
        // the clock (for a feed that joined a running clock: where it stands at `now`), plus,
        // when it was found, its recorded distance from the time sought (kPlacementCap at most).
        Recorded Placed(const Arrival& arrival, Clock::time_point now) const;
        // The feed has its first record after the gathering in hand, ready to send: once every
        // feed the gathering counted is, the clock starts.
        void Ready();
        // The feed holds the record due at `position` (at max speed, the clock stands where the
        // slowest feed does).
        void Stand(Recorded position);
        // As the clock's MomentOf; at max speed `now` only while `position` is at most kMaxLead
        // ahead of every other feed, none while it is further.
        std::optional<Clock::time_point> MomentOf(Recorded position, Clock::time_point now) const;
        // Returns once MomentOf has a moment for `position`, or a gathering newer than
        // `gathering` has begun (true), or once `stop` is raised (false). Held back at max
        // speed, it waits until every other feed stands at `position` at least.
        bool WaitWhileHeld(Recorded position, std::uint64_t gathering, const StopSignal& stop);
        // At max speed, the furthest a record of this feed may stand now (none: no other feed
        // holds it back).
        std::optional<Recorded> Lead() const;
        // The gathering that was on or last when the seat was taken: the feed's first arrival.
        std::uint64_t JoinedAt() const { return joinedAt_; }

      private:
        friend class PlaybackClock;
        Seat(PlaybackClock& clock, PacingClock& pacing, std::uint64_t run, std::uint64_t joinedAt,
             std::size_t index)
            : clock_(&clock), pacing_(&pacing), run_(run), joinedAt_(joinedAt), index_(index) {}
        PlaybackClock* clock_;
        PacingClock* pacing_;
        std::uint64_t run_;
        std::uint64_t joinedAt_;
        std::size_t index_;            // in the clock's standings
        std::uint64_t arrivedAt_ = 0;  // 0: none yet
        std::uint64_t readyAt_ = 0;    // the gathering it was last Ready after
    };
    // Seats for `feeds` feeds of the current run; the first seats of a run begin the start's
    // gathering. `pacing` gives the moment a gathering completes when a feed leaves.
    std::vector<Seat> TakeSeats(std::size_t feeds, PacingClock& pacing);
    // Wakes every wait on the clock to look at its stop signal; after raising one.
    void WakeAll();

    std::uint64_t Changes() const override;
    void SleepUntil(Clock::time_point due, std::uint64_t seen, const StopSignal& stop) override;

  private:
    Recorded PositionLocked(Clock::time_point now) const;
    // Moves the anchor to `now`, where the clock stands then; the lock held.
    void Reanchor(Clock::time_point now);
    void Changed();  // the lock held
    // Ends the gathering when every seated feed has arrived; the lock held.
    void CompleteIfAllArrived(Clock::time_point now);
    Arrived ArriveLocked(std::uint64_t run, std::uint64_t gathering, const Arrival& arrival,
                         Clock::time_point now);
    void Leave(const Seat& seat, Clock::time_point now);
    // Starts the clock when every feed the gathering counted is ready; the lock held.
    void StartIfAllReady(Clock::time_point now);
    // The furthest seat `index`'s record may stand at max speed; none: nothing holds it back.
    std::optional<Recorded> LeadLocked(std::size_t index) const;
    // Where the slowest seated feed stands; none without one.
    std::optional<Recorded> SlowestLocked() const;
    bool HeldLocked() const { return pausedAt_.has_value() || gatheringOn_ || starting_; }

    mutable std::mutex lock_;
    std::condition_variable changed_;
    double speed_ = 1.0;
    // The clock stood at `anchorPosition_` at `anchor_` and has run at speed_ since, unless held.
    Clock::time_point anchor_{};
    Recorded anchorPosition_{};
    Recorded gatheredPosition_{};  // where the last gathering left the clock
    std::optional<Clock::time_point> pausedAt_;
    Clock::duration pausedBefore_{};  // pauses that have ended
    std::uint64_t changes_ = 0;

    // Gatherings: of run number run_, the latest numbered gathering_; on while gatheringOn_.
    std::uint64_t run_ = 0;
    std::uint64_t gathering_ = 0;
    bool gatheringOn_ = false;
    // After the gathering, until every feed it counted is Ready, the clock still stands.
    bool starting_ = false;
    std::size_t seated_ = 0;   // feeds of the run that have not left
    std::size_t arrived_ = 0;  // of them, those that arrived at the gathering on
    std::size_t readied_ = 0;  // of those, the ones ready while starting_
    // Each seat of the run: whether it is seated, and the recorded moment of the record it holds.
    struct Standing {
        bool seated = true;
        Recorded at{};
    };
    std::vector<Standing> standings_;
    std::size_t heldSeats_ = 0;  // feeds waiting in a Seat's WaitWhileHeld
    std::optional<std::int64_t> soughtMs_;
    std::optional<Timeline> timeline_;
    // What the start's gathering has learnt so far.
    std::optional<std::int64_t> earliestMs_;       // of the chains' first records
    std::optional<std::int64_t> latestMs_;         // of the chains' last records
    std::optional<std::int64_t> startTimeMs_;      // the earliest start time found
    std::optional<std::int64_t> earliestFoundMs_;  // without chain spans: the first records
    // The same of chains whose dates do not scan, used only when no feed's dates do.
    std::optional<std::int64_t> undatedEarliestMs_;
    std::optional<std::int64_t> undatedLatestMs_;
    std::optional<std::int64_t> undatedStartTimeMs_;
    std::optional<std::int64_t> undatedFoundMs_;
    std::int64_t startShiftMs_ = 0;  // how far the start time was moved on to the timeline
};

}  // namespace sondrel
