/*
 * Turns record time stamps or a fixed poll interval into waits, and waits into due moments. Both
 * classes remember the previous record, so calls must follow record order.
 */
#include "engine/pacing.h"

namespace sondrel {

std::uint32_t RecordTimeMs(std::int32_t dayOfYear, std::int32_t hour, std::int32_t minute,
                           std::int32_t second, std::int32_t millisecond) {
    // Unsigned arithmetic wraps by definition; the signed members convert modulo 2^32.
    const auto u = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
    // Day 50 alone gives 4320000000, which wraps to 25032704.
    return u(dayOfYear) * 86400000u + u(hour) * 3600000u + u(minute) * 60000u + u(second) * 1000u +
           u(millisecond);
}

std::int64_t RecordPacer::WaitBefore(std::int32_t pollInterval, bool firstOfFile,
                                     std::uint32_t recordTime) {
    if (pollInterval > 0) return std::int64_t{pollInterval} * 1000;
    if (firstOfFile) previousRecordTime_ = recordTime;
    // Unsigned subtraction stays right across the wrap. A stamp of 1000 after 2000 gives
    // 4294966296, which the cap below cuts to 300000.
    const std::uint32_t difference = recordTime - previousRecordTime_;
    previousRecordTime_ = recordTime;
    return difference <= kMaxRecordWaitMs ? std::int64_t{difference} : kMaxRecordWaitMs;
}

DueTimeSchedule::Clock::time_point DueTimeSchedule::Next(Clock::time_point now,
                                                         Clock::duration wait) {
    Clock::time_point due = previousDue_.value_or(now) + wait;
    // A record due 0.8 s ago keeps its moment and the schedule catches up; one due 1.5 s ago moves
    // to now.
    if (now - due > kMaxLateness) due = now;
    previousDue_ = due;
    return due;
}

void DueTimeSchedule::FirstLeftAt(Clock::time_point began) {
    if (previousDue_ && began > *previousDue_) previousDue_ = began;
}

void DueTimeSchedule::Shift(Clock::duration by) {
    if (previousDue_) *previousDue_ += by;
}

}  // namespace sondrel
