// The feed table as the operator reads it: columns that fit what they show, long texts cut in
// the middle with the whole text as their tooltip, and the line's load.
#include "app/status_view.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

#include "app/feed_table_columns.h"
#include "engine/playback_clock.h"

namespace sondrel {
namespace {

using Clock = std::chrono::steady_clock;

FeedStatus Feed(std::string category, std::string file, std::uint64_t bytes) {
    FeedStatus feed;
    feed.category = std::move(category);
    feed.file = std::move(file);
    feed.anySent = true;
    feed.lastRecordTime = RecordTime{2026, 12, 16, 8, 0, 12, 345, 350};
    feed.records = bytes / 60;
    feed.bytes = bytes;
    feed.lastLateness = std::chrono::microseconds(12345678);
    feed.worstLateness = std::chrono::microseconds(987654321);
    feed.state = FeedState::kEnded;
    feed.endReason = "played once";
    return feed;
}

class StatusViewTest : public ::testing::Test {
  protected:
    StatusViewTest() {
        table_.resize(640, 200);  // the classic dialog's width
        table_.show();
    }

    const QTableWidgetItem& Item(int row, int column) const { return *table_.item(row, column); }
    // Whether the cell shows its whole text: its size hint fits the column.
    bool Whole(int row, int column) const {
        return table_.sizeHintForIndex(table_.model()->index(row, column)).width() <=
               table_.columnWidth(column);
    }

    SessionStatus status_;
    QTableWidget table_;
    QLabel load_;
    QObject owner_;
    StatusView view_{table_, load_, [this] { return status_; }, &owner_};
};

// At max speed the counts run to many digits: the recorded time, the counts, the lateness, the
// feed's name and its end reason all read whole, and such a cell has no tooltip of its own.
TEST_F(StatusViewTest, ColumnsFitTheirContent) {
    status_.playing = true;
    status_.feeds = {Feed("ECHOSOUNDER", "ECHOSOUNDER_20261216.raw", 12345678),
                     Feed("GPS", "GPS_20261216.raw", 1136)};
    status_.feeds[1].state = FeedState::kWaiting;
    view_.Show(status_, Clock::now());
    EXPECT_EQ(Item(0, StatusView::kRecordedColumn).text(), "08:00:12.345");
    EXPECT_EQ(Item(0, StatusView::kLatenessColumn).text(), "12346 / 987654 ms");
    EXPECT_EQ(Item(0, StatusView::kStateColumn).text(), "ended: played once");
    for (int column = 0; column < StatusView::kColumnCount; ++column) {
        if (column == StatusView::kFileColumn || column == StatusView::kPositionColumn) continue;
        if (table_.isColumnHidden(column)) continue;  // a count no feed has
        for (int row = 0; row < 2; ++row) {
            EXPECT_TRUE(Whole(row, column)) << row << ", " << column;
            EXPECT_EQ(Item(row, column).toolTip(), "") << row << ", " << column;
        }
    }
}

// At the classic width, a run at the recorded pace fits on screen: the file's column takes what
// the others leave, cut in the middle where it must be.
TEST_F(StatusViewTest, TheFilesColumnTakesWhatIsLeft) {
    status_.playing = true;
    status_.feeds = {Feed("ECHOSOUNDER", "ECHOSOUNDER_20261216.raw", 35400)};
    status_.feeds[0].lastLateness = std::chrono::microseconds(0);
    status_.feeds[0].worstLateness = std::chrono::microseconds(7000);
    status_.feeds[0].state = FeedState::kWaiting;
    status_.feeds[0].due = Clock::now() + std::chrono::seconds(3);
    view_.Show(status_, Clock::now());
    int total = 0;
    for (int column = 0; column < StatusView::kColumnCount; ++column) {
        total += table_.columnWidth(column);
    }
    EXPECT_LE(total, table_.viewport()->width());
    EXPECT_GE(table_.columnWidth(StatusView::kFileColumn),
              table_.columnWidth(StatusView::kRecordedColumn));
}

// The counts of bad checksums and filtered records take room only once a feed has one, and give
// it back with the next run.
TEST_F(StatusViewTest, TheNmeaCountsShowOnceAFeedHasOne) {
    EXPECT_TRUE(table_.isColumnHidden(StatusView::kBadChecksumsColumn));  // before any run
    EXPECT_TRUE(table_.isColumnHidden(StatusView::kFilteredColumn));
    status_.playing = true;
    status_.feeds = {Feed("GPS", "GPS_20261216.raw", 1136), Feed("AIS", "AIS_20261216.raw", 60)};
    view_.Show(status_, Clock::now());
    EXPECT_TRUE(table_.isColumnHidden(StatusView::kBadChecksumsColumn));
    EXPECT_TRUE(table_.isColumnHidden(StatusView::kFilteredColumn));

    status_.feeds[1].filtered = 4;
    view_.Show(status_, Clock::now());
    EXPECT_TRUE(table_.isColumnHidden(StatusView::kBadChecksumsColumn));
    ASSERT_FALSE(table_.isColumnHidden(StatusView::kFilteredColumn));
    EXPECT_EQ(Item(0, StatusView::kFilteredColumn).text(), "0");
    EXPECT_EQ(Item(1, StatusView::kFilteredColumn).text(), "4");

    status_.feeds[0].badChecksums = 1;
    view_.Show(status_, Clock::now());
    EXPECT_FALSE(table_.isColumnHidden(StatusView::kBadChecksumsColumn));
    EXPECT_EQ(Item(0, StatusView::kBadChecksumsColumn).text(), "1");

    view_.Clear();
    EXPECT_TRUE(table_.isColumnHidden(StatusView::kBadChecksumsColumn));
    EXPECT_TRUE(table_.isColumnHidden(StatusView::kFilteredColumn));
}

// A text wider than its column is cut in the middle and carries the whole text as its tooltip;
// when the column is widened so that it fits, the tooltip goes.
TEST_F(StatusViewTest, ACutTextShowsWhole) {
    const std::string longFile = "ECHOSOUNDER_FORWARD_STARBOARD_TRANSDUCER_20261216.raw";
    const std::string longReason(2 * FeedTableColumns::kWidestColumnChars, 'r');
    status_.playing = true;
    status_.feeds = {Feed("ECHOSOUNDER", longFile, 1000)};
    status_.feeds[0].endReason = longReason;
    view_.Show(status_, Clock::now());
    EXPECT_EQ(table_.textElideMode(), Qt::ElideMiddle);
    const QTableWidgetItem& file = Item(0, StatusView::kFileColumn);
    EXPECT_FALSE(Whole(0, StatusView::kFileColumn));
    EXPECT_EQ(file.toolTip().toStdString(), longFile);
    const QTableWidgetItem& state = Item(0, StatusView::kStateColumn);
    EXPECT_FALSE(Whole(0, StatusView::kStateColumn));  // no wider than kWidestColumnChars
    EXPECT_EQ(state.toolTip().toStdString(), "ended: " + longReason);

    table_.setColumnWidth(StatusView::kStateColumn, 4000);
    EXPECT_EQ(state.toolTip(), "");
}

// Columns grow with their content while a run plays and never jitter back; a new run starts
// from the headers.
TEST_F(StatusViewTest, ColumnsGrowDuringARunAndStartAfreshWithTheNext) {
    status_.playing = true;
    status_.feeds = {Feed("GPS", "GPS_1.raw", 10)};
    view_.Show(status_, Clock::now());
    const int narrow = table_.columnWidth(StatusView::kBytesColumn);
    status_.feeds[0].bytes = 123456789012345;
    view_.Show(status_, Clock::now());
    const int wide = table_.columnWidth(StatusView::kBytesColumn);
    EXPECT_GT(wide, narrow);
    status_.feeds[0].bytes = 10;
    view_.Show(status_, Clock::now());
    EXPECT_EQ(table_.columnWidth(StatusView::kBytesColumn), wide);
    view_.Clear();
    view_.Show(status_, Clock::now());
    EXPECT_EQ(table_.columnWidth(StatusView::kBytesColumn), narrow);
}

// The load line: a capacity only on a serial line, with the session's warning under it; paused
// reads paused.
TEST_F(StatusViewTest, LineLoad) {
    status_.playing = true;
    status_.load.sentPerSecond = 950;
    status_.load.wantedPerSecond = 1840;
    status_.capacity = 960;
    status_.overload =
        "The recordings need 1840 bytes/s, more than the line carries (960 "
        "bytes/s): the feeds fall behind.";
    view_.Show(status_, Clock::now());
    EXPECT_EQ(load_.text().toStdString(),
              "Line load: 950 of 960 bytes/s (last 10 s)\n" + status_.overload);
    status_.overload.clear();
    status_.paused = true;
    view_.Show(status_, Clock::now());
    EXPECT_EQ(load_.text(), "Line load: paused");
    status_.paused = false;
    status_.capacity.reset();
    status_.speed = PlaybackClock::kMaxSpeed;
    status_.load.sentPerSecond = 354945;
    view_.Show(status_, Clock::now());
    EXPECT_EQ(load_.text(), "Line load: 354945 bytes/s (last 10 s)");
}

}  // namespace
}  // namespace sondrel
