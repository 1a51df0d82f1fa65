// The rows sondrel-play shows: one per feed on one line, one per line and feed on several.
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
    const std::string gps = FormatFeedProgress(status.feeds[0]);
    const std::string gyro = FormatFeedProgress(status.feeds[1]);
    const std::string depth = FormatFeedProgress(status.feeds[2]);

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
