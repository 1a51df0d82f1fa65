// How long a worker waits before each record, and when that record is due.
//
// RecordPacer gives the recorded wait: the poll interval in seconds when one is set, else the
// difference between this record's time stamp and the previous one's, capped at 300000 ms. The
// time stamps are milliseconds counted in unsigned 32-bit arithmetic from the day of the year
// on; the products wrap modulo 2^32 (from day 50 on the day term alone does), and a record that
// is earlier than the previous one (a new year, a file starting over) gives the full cap.
//
// DueTimeSchedule turns those waits into moments on the steady clock, each counted from the
// previous due moment rather than from when the previous write finished, so the time spent
// reading, showing and writing a record is not added to the recording's own timing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace sondrel {

inline constexpr std::int64_t kMaxRecordWaitMs = 300000;

// The record's time of the year in milliseconds, modulo 2^32.
std::uint32_t RecordTimeMs(std::int32_t dayOfYear, std::int32_t hour, std::int32_t minute,
                           std::int32_t second, std::int32_t millisecond);

class RecordPacer {
  public:
    // The wait in milliseconds before a record. `firstOfFile`: no record of the current file has
    // been paced yet, so the record goes at once under time-stamp pacing. A poll interval of 0 or
    // less paces by the time stamps; the previous record time changes only when they are used.
    std::int64_t WaitBefore(std::int32_t pollInterval, bool firstOfFile, std::uint32_t recordTime);

  private:
    std::uint32_t previousRecordTime_ = 0;
};

class DueTimeSchedule {
  public:
    using Clock = std::chrono::steady_clock;
    // A due moment that has passed by more than this is dropped in favour of now, so a worker
    // held up (a slow list, a stopped line) goes on at the recorded pace instead of in a burst.
    static constexpr auto kMaxLateness = std::chrono::seconds(1);

    // The moment the next record is due: `wait` after the previous due moment (after `now` for
    // the first record), or `now` when that moment is more than kMaxLateness in the past.
    Clock::time_point Next(Clock::time_point now, Clock::duration wait);
    // Moves the last due moment (and with it every later one) by `by`: the part of a pause that
    // fell into a wait.
    void Shift(Clock::duration by);
    // The first record actually began to leave at `began`: when that is after its due moment
    // (a thread that just started is often scheduled late), the later records count from
    // there, so one late start does not pull every later record early against the first.
    void FirstLeftAt(Clock::time_point began);
    // The last record was due at `due` (paced some other way): the next counts from there.
    void Restart(Clock::time_point due) { previousDue_ = due; }

  private:
    std::optional<Clock::time_point> previousDue_;
};

}  // namespace sondrel
