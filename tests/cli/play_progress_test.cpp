// The rows sondrel-play shows: one per feed on one line, one per line and feed on several, and
// the clock's line.
#include "cli/play_progress.h"

#include <gtest/gtest.h>

namespace sondrel::play {
namespace {

using Rows = std::vector<std::string>;

FeedStatus Feed(const std::string& file) {
    FeedStatus feed;
    feed.file = file;
    return feed;
}

TEST(PlayProgressTest, OneRowPerLineAndFeedGroupedByLine) {
    SessionStatus status;
    status.feeds = {Feed("GPS_1.raw"), Feed("GYRO_1.raw"), Feed("DEPTH_1.raw")};
    status.feeds[1].records = 1;
    status.feeds[2].state = FeedState::kEnded;
    status.feeds[2].endReason = "played once";
    // Each feed's row as the operator reads it (the row's own parts are the next tests').
    const std::string gps = "GPS_1.raw  no record yet  0 records  [starting]";
    const std::string gyro = "GYRO_1.raw  no record yet  1 record  [starting]";
    const std::string depth = "DEPTH_1.raw  no record yet  0 records  [ended: played once]";

    status.lines = {"COM1 (/dev/ttyS0)"};
    status.feedLines = {{0}, {0}, {0}};
    EXPECT_EQ(ProgressRows(status), (Rows{gps, gyro, depth}));

    // GYRO copied to both lines.
    status.lines = {"/dev/ttyUSB0", "udp://127.0.0.1:10110"};
    status.feedLines = {{0}, {0, 1}, {1}};
    EXPECT_EQ(ProgressRows(status),
              (Rows{"/dev/ttyUSB0  " + gps, "/dev/ttyUSB0  " + gyro,
                    "udp://127.0.0.1:10110  " + gyro, "udp://127.0.0.1:10110  " + depth}));
}

TEST(PlayProgressTest, TheClockLineShowsTheRecordedTimeOfDaySpeedAndPause) {
    using namespace std::chrono;
    SessionStatus status;
    // Before the feeds have gathered there is no timeline yet.
    EXPECT_EQ(FormatClockStatus(status), "clock --:--:--  speed 1x");
    // 2024-01-15 23:59:58.500 recorded, then 1.6 s on: past midnight, the next day's time.
    status.timeline = PlaybackClock::Timeline{1705363198500, seconds(10)};
    status.position = microseconds(1'499'999);
    status.speed = 0.25;
    EXPECT_EQ(FormatClockStatus(status), "clock 23:59:59  speed 0.25x");
    status.position = milliseconds(1'600);
    status.paused = true;
    status.speed = 100;
    EXPECT_EQ(FormatClockStatus(status), "clock 00:00:00  speed 100x  paused");
    // At max speed the clock shows where the slowest feed stands.
    status.paused = false;
    status.speed = PlaybackClock::kMaxSpeed;
    EXPECT_EQ(FormatClockStatus(status), "clock 00:00:00  speed max");
}

TEST(PlayProgressTest, BadChecksumsAndFilteredRecordsShowWhenThereAreAny) {
    FeedStatus feed = Feed("GPS_1.raw");
    feed.records = 12;
    feed.state = FeedState::kWaiting;
    EXPECT_EQ(FormatFeedProgress(feed), "GPS_1.raw  no record yet  12 records");
    feed.badChecksums = 1;
    EXPECT_EQ(FormatFeedProgress(feed), "GPS_1.raw  no record yet  12 records  1 bad checksum");
    feed.badChecksums = 3;
    feed.filtered = 120;
    EXPECT_EQ(FormatFeedProgress(feed),
              "GPS_1.raw  no record yet  12 records  3 bad checksums  120 filtered");
}

}  // namespace
}  // namespace sondrel::play
