// Speed: the waits taken from the recorded times go at the chosen speed, the 300000 ms cap
// applied first; a poll interval is taken as written; a change applies from its moment on
// (playback_clock_test.cpp changes it inside waits, for two feeds).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/worker_harness.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using Waits = std::vector<std::chrono::milliseconds>;

constexpr double kMax = PlaybackClock::kMaxSpeed;

// `count` records `gapMs` apart, the payloads numbered from 0.
std::string Records(int count, long long gapMs) {
    std::string file;
    for (int i = 0; i < count; ++i) file += test::RawRecord(i * gapMs, "s" + std::to_string(i));
    return file;
}

TEST(PlaybackSpeed, DividesRecordedWaitsAndLeavesThePollInterval) {
    const struct {
        const char* what;
        double speed;
        long long gapMs;
        std::int32_t poll;
        std::chrono::milliseconds wait;
    } cases[] = {
        {"recorded pace", 1.0, 1000, 0, 1000ms},
        {"twice as fast", 2.0, 1000, 0, 500ms},
        {"ten times as fast", 10.0, 100, 0, 10ms},
        {"slowest", 0.1, 1000, 0, 10000ms},
        {"fastest", 100.0, 1000, 0, 10ms},
        {"the cap comes before dividing", 4.0, 400000, 0, 75000ms},
        {"the cap comes before dividing, slower", 0.5, 400000, 0, 600000ms},
        {"max: no waits", kMax, 1000, 0, 0ms},
        {"max: no waits, a capped gap neither", kMax, 400000, 0, 0ms},
        {"a poll interval is taken as written", 4.0, 1000, 2, 2000ms},
        {"a poll interval is taken as written at max", kMax, 1000, 3, 3000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkerHarness playback(3);
        playback.AddFile(0, "S_1.raw", Records(3, c.gapMs));
        ASSERT_TRUE(playback.PlayClock().SetSpeed(c.speed, {}));
        playback.Poll() = c.poll;
        playback.Play(0);
        // A file's first record goes at once unless a poll interval paces it too.
        const Waits expected = {c.poll > 0 ? c.wait : 0ms, c.wait, c.wait};
        EXPECT_EQ(playback.Clock().Waits(), expected);
        // At max speed a pass's records leave joined, after one wait (max_speed_batch_test.cpp).
        const bool joined = c.speed == kMax && c.poll == 0;
        EXPECT_EQ(playback.Sent(),
                  joined ? "s0\ns1\ns2\ns0\ns1\ns2\ns0\ns1\ns2\n" : "s0\ns1\ns2\n");
    }
}

// The speed changes at the third record's moment: that record leaves then, the next ones count
// from it at the new speed, so there is neither a burst nor a drift.
TEST(PlaybackSpeed, AChangeAtARecordsMomentAppliesFromTheNextWait) {
    const struct {
        const char* what;
        double from;
        double to;
        Waits waits;
        const char* sent = "s0\ns1\ns2\ns3\ns4\n";
    } cases[] = {
        {"faster", 1.0, 4.0, {0ms, 1000ms, 1000ms, 250ms, 250ms}},
        {"slower", 2.0, 0.5, {0ms, 500ms, 500ms, 2000ms, 2000ms}},
        // At max speed the records of a pass leave joined after one wait: s3 and s4, then a
        // whole pass, each after a wait of 0.
        {"to max",
         1.0,
         kMax,
         {0ms, 1000ms, 1000ms, 0ms, 0ms},
         "s0\ns1\ns2\ns3\ns4\ns0\ns1\ns2\ns3\ns4\n"},
        // Two whole passes, then the third's first record, after which the speed changes.
        {"from max",
         kMax,
         1.0,
         {0ms, 0ms, 0ms, 1000ms, 1000ms},
         "s0\ns1\ns2\ns3\ns4\ns0\ns1\ns2\ns3\ns4\ns0\ns1\ns2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkerHarness playback(5);
        playback.AddFile(0, "S_1.raw", Records(5, 1000));
        ASSERT_TRUE(playback.PlayClock().SetSpeed(c.from, {}));
        playback.Clock().OnSleep([&](std::size_t index, auto due) {
            if (index == 2) playback.PlayClock().SetSpeed(c.to, due);
        });
        playback.Play(0);
        EXPECT_EQ(playback.Clock().Waits(), c.waits);
        EXPECT_EQ(playback.Sent(), c.sent);
    }
}

TEST(PlaybackSpeed, OnlyTheRangeAndMaxAreTaken) {
    const struct {
        double speed;
        bool taken;
    } cases[] = {
        {0.1, true},    {100.0, true}, {1.0, true},           {kMax, true},      {0.09, false},
        {100.5, false}, {-1.0, false}, {std::nan(""), false}, {INFINITY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        PlaybackClock control;
        ASSERT_TRUE(control.SetSpeed(2.0, {}));
        EXPECT_EQ(control.SetSpeed(c.speed, {}), c.taken);
        EXPECT_EQ(control.Speed(), c.taken ? c.speed : 2.0);
    }
}

}  // namespace
}  // namespace sondrel
