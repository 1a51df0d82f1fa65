/*
 * Checks the arithmetic that decides when a recorded line leaves, with every time passed in as a
 * value, so nothing sleeps or depends on the machine's speed. RecordTimeMs turns a day and time of
 * day into a 32-bit count of milliseconds, RecordPacer turns successive counts into waits, and
 * DueTimeSchedule adds waits up into due moments. The pacer and the schedule remember earlier
 * calls, so the order of calls within a case matters.
 */
#include "engine/pacing.h"

#include <gtest/gtest.h>

#include <climits>

namespace sondrel {
namespace {

using namespace std::chrono_literals;

TEST(RecordTime, WrapsModulo2To32) {
    EXPECT_EQ(RecordTimeMs(0, 0, 0, 0, 0), 0u);
    EXPECT_EQ(RecordTimeMs(1, 12, 0, 0, 250), 86400000u + 43200000u + 250u);
    // The start of day 49 still fits in 32 bits; the count passes 4294967296 at 17:02:47.296 on
    // that day.
    EXPECT_EQ(RecordTimeMs(49, 0, 0, 0, 0), 4233600000u);
    EXPECT_EQ(RecordTimeMs(50, 0, 0, 0, 0), 4320000000u - 4294967296u);  // the day term wraps
    EXPECT_EQ(RecordTimeMs(366, 23, 59, 59, 999), static_cast<std::uint32_t>(31708799999ull));
    // A negative field counts back through zero: minus one hour becomes 4291367296.
    EXPECT_EQ(RecordTimeMs(0, -1, 0, 0, 0), static_cast<std::uint32_t>(-3600000));
}

// One WaitBefore call and its expected result. `poll` is in seconds, and 0 or less means the time
// stamps decide; `time` and `wait` are in milliseconds.
struct Step {
    std::int32_t poll;
    bool first;
    std::uint32_t time;
    std::int64_t wait;
};

std::uint32_t At(int day, int h, int m, int s, int ms) {
    return RecordTimeMs(day, h, m, s, ms);
}

// Time-stamp waits are differences modulo 2 to the 32, capped at 300000 ms: 4999 after 5000
// differs by 4294967295, so it gets the cap. Polled records do not move the reference: after
// stamps 1000 (time stamp) and 2000 (polled), 4000 waits 3000, not 2000.
TEST(RecordPacer, Waits) {
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"first record of each file goes at once",
         {{0, true, At(5, 12, 0, 0, 0), 0},
          {0, false, At(5, 12, 0, 1, 500), 1500},
          {0, false, At(5, 12, 0, 1, 500), 0},
          {0, true, At(5, 12, 0, 0, 0), 0}}},
        {"cap",
         {{0, true, At(5, 12, 0, 0, 0), 0},
          {0, false, At(5, 12, 5, 0, 0), 300000},
          {0, false, At(5, 12, 10, 0, 1), 300000},
          {0, false, At(5, 12, 20, 0, 0), 300000}}},
        {"earlier record gives the cap", {{0, true, 5000, 0}, {0, false, 4999, 300000}}},
        {"new year",
         {{0, true, At(365, 23, 59, 59, 900), 0}, {0, false, At(1, 0, 0, 0, 100), 300000}}},
        {"midnight within the year",
         {{0, true, At(40, 23, 59, 59, 900), 0}, {0, false, At(41, 0, 0, 0, 100), 200}}},
        {"midnight where the day term wraps",
         {{0, true, At(49, 23, 59, 59, 900), 0}, {0, false, At(50, 0, 0, 0, 100), 200}}},
        {"poll interval, first record included",
         {{2, true, At(5, 1, 0, 0, 0), 2000}, {2, false, At(5, 1, 0, 0, 0), 2000}}},
        {"largest poll interval in 64 bits", {{INT_MAX, true, 0, 2147483647000}}},
        {"negative poll interval paces by time stamps",
         {{-3, true, 1000, 0}, {-3, false, 1250, 250}}},
        {"poll back to 0 mid-file measures from the last time-stamp record",
         {{0, true, 1000, 0}, {3, false, 2000, 3000}, {0, false, 4000, 3000}}},
        {"poll back to 0 with no time-stamp record before measures from 0",
         {{3, true, 1000, 3000}, {0, false, 1000, 1000}, {0, false, At(5, 0, 0, 0, 0), 300000}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordPacer pacer;
        int index = 0;
        for (const Step& step : c.steps) {
            EXPECT_EQ(pacer.WaitBefore(step.poll, step.first, step.time), step.wait)
                << "step " << index++;
        }
    }
}

// The fourth due moment, t0 + 75 ms, is asked for exactly 1000 ms late and still kept. The next
// call adds no wait, so the same moment is now 1025 ms late and the schedule restarts from the
// current time.
TEST(DueTimeSchedule, CountsFromThePreviousDueMoment) {
    using Clock = DueTimeSchedule::Clock;
    const Clock::time_point t0{std::chrono::hours(1)};
    DueTimeSchedule schedule;
    EXPECT_EQ(schedule.Next(t0, 25ms), t0 + 25ms);
    // The write of the first record took 3 ms: the next is still due 25 ms after the first.
    EXPECT_EQ(schedule.Next(t0 + 28ms, 25ms), t0 + 50ms);
    // Late, but by no more than a second: keep the recorded timing.
    EXPECT_EQ(schedule.Next(t0 + 1075ms, 25ms), t0 + 75ms);
    // More than a second late: start afresh from now, no burst.
    EXPECT_EQ(schedule.Next(t0 + 1100ms, 0ms), t0 + 1100ms);
    EXPECT_EQ(schedule.Next(t0 + 1101ms, 25ms), t0 + 1125ms);
    // A long wait is kept whole.
    EXPECT_EQ(schedule.Next(t0 + 1126ms, 300000ms), t0 + 1125ms + 300000ms);
}

TEST(DueTimeSchedule, FirstRecordLeftLateMovesTheRest) {
    using Clock = DueTimeSchedule::Clock;
    const Clock::time_point t0{std::chrono::hours(1)};
    const struct {
        const char* what;
        Clock::duration leftAfterDue;
        Clock::time_point secondDue;
    } cases[] = {
        {"on time", 0ms, t0 + 25ms},
        {"late: counted from when it left", 4ms, t0 + 29ms},
        {"early (a coarse clock): the due moment stays", -1ms, t0 + 25ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DueTimeSchedule schedule;
        ASSERT_EQ(schedule.Next(t0, 0ms), t0);
        // Has to come between the two Next calls, as it moves the base for the second: 4 ms late
        // gives 4 + 25 = 29 ms, while 1 ms early leaves the base at t0.
        schedule.FirstLeftAt(t0 + c.leftAfterDue);
        EXPECT_EQ(schedule.Next(t0 + 1ms, 25ms), c.secondDue);
    }
}

}  // namespace
}  // namespace sondrel
