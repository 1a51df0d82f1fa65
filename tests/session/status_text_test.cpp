// The words shown for what is playing: states, times, lateness, progress, the line's load and
// the speed.
#include "session/status_text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/playback_clock.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(StatusText, FeedState) {
    const Clock::time_point now{24h};
    const auto feed = [](FeedState state, Clock::time_point due = {}, std::string reason = "") {
        FeedStatus status;
        status.state = state;
        status.due = due;
        status.endReason = std::move(reason);
        return status;
    };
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
    FeedStatus feed;
    EXPECT_EQ(LastRecordTimeText(feed), "");
    EXPECT_EQ(LatenessText(feed), "");
    EXPECT_EQ(ProgressPerMille(feed), 0);  // no file yet
    feed.anySent = true;
    feed.lastRecordTime.hour = 9;
    feed.lastRecordTime.minute = 5;
    feed.lastRecordTime.second = 7;
    feed.lastRecordTime.millisecond = 42;
    feed.lastLateness = 499us;
    feed.worstLateness = 12500us;
    feed.position = 250;
    feed.size = 1000;
    EXPECT_EQ(LastRecordTimeText(feed), "09:05:07.042");
    EXPECT_EQ(LatenessText(feed), "0 / 13 ms");
    EXPECT_EQ(ProgressPerMille(feed), 250);
    feed.position = feed.size = UINT64_MAX;
    EXPECT_EQ(ProgressPerMille(feed), 1000);
}

TEST(StatusText, LineLoad) {
    SessionStatus idle;
    EXPECT_EQ(LineLoadText(idle), "");
    SessionStatus serial;
    serial.playing = true;
    serial.load.sentPerSecond = 311.6;
    serial.capacity = 960;
    EXPECT_EQ(LineLoadText(serial), "Line load: 312 of 960 bytes/s (last 10 s)");
    SessionStatus network = serial;
    network.capacity.reset();
    EXPECT_EQ(LineLoadText(network), "Line load: 312 bytes/s (last 10 s), network");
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
