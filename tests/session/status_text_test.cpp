// The words shown for what is playing: states, times, lateness, progress, the line's load and
// the speed.
#include "session/status_text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/playback_clock.h"
#include "session/line_overload.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(StatusText, FeedState) {
    // A fixed moment instead of the real clock keeps the waits exact, and 24 hours leaves room to
    // subtract from it.
    const Clock::time_point now{24h};
    const auto feed = [](FeedState state, Clock::time_point due = {}, std::string reason = "") {
        FeedStatus status;
        status.state = state;
        status.due = due;
        status.endReason = std::move(reason);
        return status;
    };
    // A wait under one second still reads as playing, and longer ones round up to whole seconds:
    // 1001 ms shows 2 s. The session's pause overrides a starting or waiting feed, but an ended
    // feed keeps its reason.
    const struct {
        FeedStatus feed;
        bool paused;
        std::string text;
    } cases[] = {
        {feed(FeedState::kStarting), false, "starting"},
        {feed(FeedState::kWaiting, now), false, "playing"},
        {feed(FeedState::kWaiting, now - 5s), false, "playing"},  // late
        {feed(FeedState::kWaiting, now + 999ms), false, "playing"},
        {feed(FeedState::kWaiting, now + 1s), false, "waiting 1 s"},
        {feed(FeedState::kWaiting, now + 1001ms), false, "waiting 2 s"},
        {feed(FeedState::kWaiting, now + 300s), false, "waiting 300 s"},
        {feed(FeedState::kPaused), true, "paused"},
        // Held by the session, though the feed has not reached its next record yet.
        {feed(FeedState::kWaiting, now + 30s), true, "paused"},
        {feed(FeedState::kStarting), true, "paused"},
        {feed(FeedState::kEnded, {}, "played once"), false, "ended: played once"},
        {feed(FeedState::kEnded, {}, "empty file"), true, "ended: empty file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeedStateText(c.feed, c.paused, now), c.text);
    }
}

TEST(StatusText, RecordTimeLatenessAndProgress) {
    // A fresh status has sent nothing, so both texts stay empty. Its size is zero as well, and
    // progress must come out as 0 without dividing by it.
    FeedStatus feed;
    EXPECT_EQ(LastRecordTimeText(feed), "");
    EXPECT_EQ(LatenessText(feed), "");
    EXPECT_EQ(ProgressPerMille(feed), 0);  // no file yet
    feed.anySent = true;
    feed.lastRecordTime.hour = 9;
    feed.lastRecordTime.minute = 5;
    feed.lastRecordTime.second = 7;
    feed.lastRecordTime.millisecond = 42;
    // Lateness is rounded to the nearest millisecond, halves going up: 499 us shows 0 and 12500 us
    // shows 13.
    feed.lastLateness = 499us;
    feed.worstLateness = 12500us;
    feed.position = 250;
    feed.size = 1000;
    EXPECT_EQ(LastRecordTimeText(feed), "09:05:07.042");
    EXPECT_EQ(LatenessText(feed), "0 / 13 ms");
    EXPECT_EQ(ProgressPerMille(feed), 250);
    // The largest size possible: multiplying the position by 1000 first would overflow 64 bits,
    // yet a feed at its end must give exactly 1000.
    feed.position = feed.size = UINT64_MAX;
    EXPECT_EQ(ProgressPerMille(feed), 1000);
}

TEST(StatusText, LineLoad) {
    // A session that is not playing has no load text at all, unlike a paused one, which says so.
    SessionStatus idle;
    EXPECT_EQ(LineLoadText(idle), "");
    SessionStatus serial;
    serial.playing = true;
    // Shown rounded to whole bytes, so 311.6 becomes 312.
    serial.load.sentPerSecond = 311.6;
    serial.capacity = 960;
    EXPECT_EQ(LineLoadText(serial), "Line load: 312 of 960 bytes/s (last 10 s)");
    SessionStatus network = serial;  // or a pseudo-terminal: no capacity
    network.capacity.reset();
    EXPECT_EQ(LineLoadText(network), "Line load: 312 bytes/s (last 10 s)");
    SessionStatus fast = network;  // at max speed: what was sent, however much
    fast.speed = PlaybackClock::kMaxSpeed;
    fast.load.sentPerSecond = 354945;
    EXPECT_EQ(LineLoadText(fast), "Line load: 354945 bytes/s (last 10 s)");
    // The loop variable is a copy, so pausing it leaves the originals alone. Paused replaces the
    // figures whether or not the line has a capacity.
    for (SessionStatus paused : {serial, network}) {
        paused.paused = true;
        EXPECT_EQ(LineLoadText(paused), "Line load: paused");
    }
}

// Only a line with a capacity, playing paced, is told to be overloaded.
TEST(StatusText, Overload) {
    const std::string told =
        "The recordings need 1840 bytes/s, more than the line carries (960 bytes/s): the feeds "
        "fall behind.";
    // The comparison is strict: a need of 960 on a line carrying 960 gives no sentence. Paced
    // speeds other than 1 are judged alike, and 1840.4 is told as 1840.
    const struct {
        double wanted;
        std::optional<double> capacity;
        bool paused;
        double speed;
        std::string sentence;
    } cases[] = {
        {1840.4, 960.0, false, 1.0, told},
        {1840.4, 960.0, false, 2.5, told},
        {960.0, 960.0, false, 1.0, ""},                        // all it carries, not more
        {1840.4, std::nullopt, false, 1.0, ""},                // a pseudo-terminal, a network
        {1840.4, 960.0, true, 1.0, ""},                        // paused
        {1840.4, 960.0, false, PlaybackClock::kMaxSpeed, ""},  // max speed: all due at once
    };
    for (const auto& c : cases) {
        // Only the wanted rate is filled in, because the sentence is about what the recordings
        // need and not about what was sent.
        LineLoad::Rates load;
        load.wantedPerSecond = c.wanted;
        EXPECT_EQ(OverloadSentence(load, c.capacity, c.paused, c.speed), c.sentence)
            << c.wanted << " " << c.paused << " " << c.speed;
    }
}

TEST(StatusText, Speed) {
    const struct {
        double speed;
        std::string text;
    } cases[] = {{1.0, "1\u00D7"},
                 {0.1, "0.1\u00D7"},
                 {2.5, "2.5\u00D7"},
                 {100, "100\u00D7"},
                 {PlaybackClock::kMaxSpeed, "max"}};
    for (const auto& c : cases) EXPECT_EQ(SpeedText(c.speed), c.text);
}

}  // namespace
}  // namespace sondrel
