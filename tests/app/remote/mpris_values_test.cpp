// The MPRIS values of the dialog's state: status names, what Rate reads, what a written rate
// does (including the interface's 0.0 and the values the player cannot use), the title.
#include "app/remote/mpris_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/playback_clock.h"

namespace sondrel::remote {
namespace {

TEST(MprisValues, StatusNames) {
    EXPECT_EQ(PlaybackStatusName(false, false), "Stopped");
    EXPECT_EQ(PlaybackStatusName(true, false), "Playing");
    EXPECT_EQ(PlaybackStatusName(true, true), "Paused");
}

TEST(MprisValues, RateReadsTheFactorAndMaxAsTheFastest) {
    EXPECT_EQ(RateOfSpeed(0.1), 0.1);
    EXPECT_EQ(RateOfSpeed(4), 4);
    EXPECT_EQ(RateOfSpeed(PlaybackClock::kFastest), 100);
    EXPECT_EQ(RateOfSpeed(PlaybackClock::kMaxSpeed), 100);
}

TEST(MprisValues, WrittenRates) {
    using Kind = RateRequest::Kind;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double rate;
        Kind kind;
        double speed;  // for kSpeed
    } cases[] = {
        {1, Kind::kSpeed, 1},              // the factors the player has
        {4, Kind::kSpeed, 4},              //
        {0.1, Kind::kSpeed, 0.1},          // the slowest
        {100, Kind::kSpeed, 100},          // the fastest
        {0.0, Kind::kPause, 0},            // as Pause, the speed stays
        {-0.0, Kind::kPause, 0},           // the same number
        {0.01, Kind::kSpeed, 0.1},         // below the slowest: the slowest
        {250, Kind::kSpeed, 100},          // above the fastest: the fastest, not "max"
        {inf, Kind::kSpeed, 100},          //
        {-1, Kind::kIgnore, 0},            // backwards
        {-inf, Kind::kIgnore, 0},          //
        {std::nan(""), Kind::kIgnore, 0},  // no number
    };
    for (const auto& c : cases) {
        const RateRequest request = ReadRate(c.rate);
        EXPECT_EQ(request.kind, c.kind) << c.rate;
        if (c.kind == Kind::kSpeed) {
            EXPECT_EQ(request.speed, c.speed) << c.rate;
        }
    }
}

TEST(MprisValues, TitleNamesThePortAndItsFeeds) {
    SessionStatus status;
    EXPECT_EQ(TrackTitle(status), "");  // nothing plays
    status.playing = true;
    status.port = "COM3";
    status.feeds.resize(2);
    status.feeds[0].category = "GYRO";
    status.feeds[1].category = "DEPTH";
    EXPECT_EQ(TrackTitle(status), "COM3: GYRO, DEPTH");
    status.feeds.resize(1);
    EXPECT_EQ(TrackTitle(status), "COM3: GYRO");
}

}  // namespace
}  // namespace sondrel::remote
