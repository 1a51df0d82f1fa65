// The workers' news on the dialog: posted, never waited for, shown on the user-interface thread.
#include "app/current_data_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <sstream>
#include <thread>

#include "tests/support/scripted_boxes.h"

namespace sondrel {
namespace {

class CurrentDataViewTest : public ::testing::Test {
  protected:
    CurrentDataViewTest() { list_.Attach(&widget_, false); }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (int i = 0; i < list_.GetCount(); ++i) texts.push_back(list_.GetText(i));
        return texts;
    }

    QObject owner_;
    QListWidget widget_;
    ListBox list_;
    QLabel status_;
    std::ostringstream diagnostics_;
    CurrentDataView view_{list_, status_, &owner_, diagnostics_};
    test::ScriptedBoxes boxes_;
};

TEST(CurrentDataText, DropsTheLineEndOnly) {
    const struct {
        const char* payload;
        const char* shown;
    } cases[] = {
        {"$GPGGA,1\n", "$GPGGA,1"}, {"A\r\n", "A"},       {"C\r", "C"}, {"\n", ""}, {"", ""},
        {"A\rB\n", "A\rB"},         {"no end", "no end"},
    };
    for (const auto& c : cases) EXPECT_EQ(CurrentDataText(c.payload), c.shown) << c.payload;
}

// Twenty records sent from a worker thread while the user-interface thread does not look: the
// worker is never held up, and the list then shows the newest fourteen, oldest first.
TEST_F(CurrentDataViewTest, ListKeepsTheNewestFourteen) {
    std::thread worker([this] {
        for (int i = 0; i < 20; ++i) view_.RecordSent(std::to_string(i) + "\n");
    });
    worker.join();  // returns without a single event handled here
    EXPECT_EQ(list_.GetCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list_.GetCount() == kCurrentDataEntries; }));
    std::vector<std::string> expected;
    for (int i = 6; i < 20; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(Shown(), expected);

    // Later records push the oldest out, one for one.
    view_.RecordSent("20\n");
    view_.ShowPending();
    expected.erase(expected.begin());
    expected.push_back("20");
    EXPECT_EQ(Shown(), expected);
}

// Records sent while the user-interface thread shows them: both threads use the mailbox at once
// (what the ThreadSanitizer run of this suite is for), and the list ends with the newest fourteen
// in order.
TEST_F(CurrentDataViewTest, RecordsSentWhileTheListShowsThemEndInOrder) {
    constexpr int kRecords = 500;
    std::atomic<bool> sent = false;
    std::thread worker([&] {
        for (int i = 0; i < kRecords; ++i) view_.RecordSent(std::to_string(i) + "\n");
        sent = true;
    });
    const bool caughtUp = QTest::qWaitFor([&] {
        return sent && list_.GetCount() > 0 &&
               list_.GetText(list_.GetCount() - 1) == std::to_string(kRecords - 1);
    });
    worker.join();
    ASSERT_TRUE(caughtUp);
    std::vector<std::string> expected;
    for (int i = kRecords - kCurrentDataEntries; i < kRecords; ++i) {
        expected.push_back(std::to_string(i));
    }
    EXPECT_EQ(Shown(), expected);
}

// The list, too short for its fourteen entries, follows the newest: the last record stands whole
// at its bottom. Scrolled up by the operator it stays put and counts what is newer; scrolled
// back to the bottom it shows the newest and follows again.
TEST_F(CurrentDataViewTest, FollowsTheNewestUnlessScrolledUp) {
    QLabel newer;
    view_.ShowNewerIn(newer);
    widget_.resize(300, 5 * (widget_.fontMetrics().height() + 2));
    widget_.show();
    QScrollBar& bar = *widget_.verticalScrollBar();
    const auto newestWhole = [&] {
        const QRect last = widget_.visualItemRect(widget_.item(widget_.count() - 1));
        return widget_.viewport()->rect().contains(last);
    };
    const auto send = [&](int from, int to) {
        for (int i = from; i < to; ++i) view_.RecordSent(std::to_string(i) + "\n");
        view_.ShowPending();
    };

    send(0, 20);
    ASSERT_EQ(list_.GetCount(), kCurrentDataEntries);
    ASSERT_GT(bar.maximum(), 0) << "the list must be too short for its entries";
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_TRUE(newestWhole());
    EXPECT_TRUE(view_.Following());
    send(20, 23);
    EXPECT_EQ(list_.GetText(list_.GetCount() - 1), "22");
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_TRUE(newestWhole());

    // The operator scrolls up: what the list shows stays, the notice counts the newer records.
    bar.setValue(1);
    const std::vector<std::string> held = Shown();
    send(23, 30);
    EXPECT_FALSE(view_.Following());
    EXPECT_EQ(Shown(), held);
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(view_.NewerRecords(), 7U);
    EXPECT_TRUE(newer.text().startsWith("7 newer")) << newer.text().toStdString();

    // Back at the bottom: the newest fourteen, followed again, and the notice gone.
    bar.setValue(bar.maximum());
    EXPECT_TRUE(view_.Following());
    EXPECT_EQ(list_.GetText(list_.GetCount() - 1), "29");
    EXPECT_EQ(list_.GetCount(), kCurrentDataEntries);
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_TRUE(newestWhole());
    EXPECT_TRUE(newer.text().isEmpty());
    send(30, 31);
    EXPECT_EQ(list_.GetText(list_.GetCount() - 1), "30");
    EXPECT_TRUE(newestWhole());

    // A new run follows from its start, whatever the last one was left at.
    bar.setValue(0);
    send(31, 32);
    EXPECT_FALSE(view_.Following());
    view_.RunBegins();
    EXPECT_TRUE(view_.Following());
    EXPECT_TRUE(newer.text().isEmpty());
}

TEST_F(CurrentDataViewTest, ARunBeginningDropsWhatTheOldOneLeftUnshown) {
    view_.RecordSent("old\n");
    view_.LineChanged(true, "COM1 (/dev/x) lost: gone");
    view_.ShowPending();
    EXPECT_EQ(status_.text().toStdString(), "COM1 (/dev/x) lost: gone");
    view_.RecordSent("older\n");
    view_.LineChanged(false, "COM1 (/dev/x) back");
    view_.RunBegins();
    EXPECT_TRUE(status_.text().isEmpty());
    view_.RecordSent("new\n");
    view_.ShowPending();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"old", "new"}));
    EXPECT_TRUE(status_.text().isEmpty());
}

TEST_F(CurrentDataViewTest, TheLinesNewsFromAnOutputThreadReachesTheStatus) {
    std::thread output([this] {
        view_.LineChanged(true, "COM1 (tcp://127.0.0.1:1) lost: refused");
        view_.LineChanged(false, "COM1 (tcp://127.0.0.1:1) back");
    });
    output.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status_.text().isEmpty(); }));
    EXPECT_EQ(status_.text().toStdString(), "COM1 (tcp://127.0.0.1:1) back");
}

TEST_F(CurrentDataViewTest, FileProblemsBecomeBoxesOnTheUserInterfaceThread) {
    std::thread worker([this] {
        view_.FileProblemFound(FileProblem::kCannotOpen, "GPS_T1.raw");
        view_.FileProblemFound(FileProblem::kEmpty, "HDG_T1.raw");
    });
    worker.join();  // the worker ends without waiting for a box
    EXPECT_TRUE(boxes_->Shown().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes_->Shown().size() == 2; }));
    const auto shown = boxes_->Shown();
    EXPECT_EQ(shown[0], (MessageBoxRequest{"Sondrel", "Cannot open this file GPS_T1.raw",
                                           MessageButtons::Ok, MessageIcon::Exclamation, true}));
    EXPECT_EQ(shown[1].text, "ERROR! File HDG_T1.raw is empty!");
}

// A feed's first sentence whose checksum does not match, told from two workers' threads: each
// is named in the status line and on the diagnostics stream as sondrel-play names it, on the
// user-interface thread, and neither worker waits for it.
TEST_F(CurrentDataViewTest, ABadChecksumIsNamedOnTheStatusLineAndTheDiagnostics) {
    std::thread gps([this] { view_.BadChecksumFound("GPS_1.raw", "$GPGGA,1*00\r\n"); });
    gps.join();
    EXPECT_EQ(diagnostics_.str(), "");  // nothing written from the worker's thread
    std::thread ais([this] { view_.BadChecksumFound("AIS_1.raw", "!AIVDM,2*7F\n"); });
    ais.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !diagnostics_.str().empty(); }));
    EXPECT_EQ(diagnostics_.str(),
              "Sondrel: GPS_1.raw: checksum does not match, sent as recorded (later ones are "
              "counted): $GPGGA,1*00\n"
              "Sondrel: AIS_1.raw: checksum does not match, sent as recorded (later ones are "
              "counted): !AIVDM,2*7F\n");
    EXPECT_EQ(status_.text().toStdString(),
              "AIS_1.raw: checksum does not match, sent as recorded (later ones are counted): "
              "!AIVDM,2*7F");

    // One told just before a new run begins is still written, but not shown over the new run.
    status_.clear();
    view_.BadChecksumFound("GPS_2.raw", "$GPRMC*01\n");
    view_.RunBegins();
    view_.ShowPending();  // what the posted call would show: nothing
    EXPECT_TRUE(status_.text().isEmpty());
    EXPECT_NE(diagnostics_.str().find("Sondrel: GPS_2.raw: checksum does not match"),
              std::string::npos);
}

// Feeds that start from their beginning are told from their threads and named together in the
// status line; the next run begins with a clean line.
TEST_F(CurrentDataViewTest, FeedsThatMissTheStartTimeAreNamedInTheStatusLine) {
    const std::int64_t at = 8 * 3600 * 1000LL;
    std::thread first([this, at] { view_.StartTimeNotReached("GPS", at); });
    first.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status_.text().isEmpty(); }));
    EXPECT_EQ(status_.text(),
              "Start at 08:00:00: no recording of GPS reaches it; GPS plays from its beginning.");
    std::thread second([this, at] { view_.StartTimeNotReached("WIND", at); });
    second.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status_.text().contains("WIND"); }));
    EXPECT_EQ(status_.text(),
              "Start at 08:00:00: no recording of GPS or WIND reaches it; they play from their "
              "beginning.");
    view_.RunBegins();
    EXPECT_EQ(status_.text(), "");
    view_.StartTimeNotReached("DEPTH", at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !status_.text().isEmpty(); }));
    EXPECT_EQ(status_.text(),
              "Start at 08:00:00: no recording of DEPTH reaches it; DEPTH plays from its "
              "beginning.");
}

}  // namespace
}  // namespace sondrel
