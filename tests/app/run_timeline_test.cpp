// The run's timeline on the real dialog playing to a pseudo-terminal: one feed with a 20-minute
// gap is painted filled / hollow / filled where its records are, and a click on its lane seeks
// the run there.
#include "app/run_timeline.h"

#include <QHelpEvent>
#include <QImage>
#include <QPalette>
#include <QSlider>
#include <QTest>
#include <QToolTip>

#include "app/position_slider.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/pseudo_terminal.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr int kWaitMs = 10000;

class RunTimelineTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        com1_.emplace("SONDREL_COM1", pty_.SlavePath());
        // A record every 10 s from 10:00:00 to 10:10:00, none for 20 minutes, then records
        // every 10 s from 10:30:00 to 10:40:00: the run's span is 40 minutes.
        std::string gps;
        for (int s = 0; s <= 600; s += 10)
            gps += RawRecord(s * 1000LL, "$GPS," + std::to_string(s));
        for (int s = 1800; s <= 2400; s += 10) {
            gps += RawRecord(s * 1000LL, "$GPS," + std::to_string(s));
        }
        AddRawFile("GPS_1.raw", gps);
        dialog_ = StartDialog();
        Select(*dialog_, {"GPS"}, "1");
        timeline_ = dialog_->findChild<RunTimeline*>("IDC_TIMELINE");
    }

    microseconds Position() { return dialog_->Session().Position().value_or(-1s); }
    // The colour painted at `position` in the middle of the first lane.
    QColor ColourAt(microseconds position) {
        const QImage image = timeline_->grab().toImage();
        const QRect lane = timeline_->LaneRect(0);
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(QPoint(static_cast<int>(timeline_->XOf(position) * ratio),
                                       static_cast<int>(lane.center().y() * ratio)));
    }

    PseudoTerminal pty_;
    std::optional<ScopedEnv> com1_;
    std::unique_ptr<MainDialog> dialog_;
    RunTimeline* timeline_ = nullptr;
};

TEST_F(RunTimelineTest, PaintsTheFeedsRecordsAndItsGapAndAClickOnTheLaneSeeksThere) {
    ASSERT_NE(timeline_, nullptr);
    const QColor filled = timeline_->palette().color(QPalette::Active, QPalette::Highlight);
    const QColor hollow = timeline_->palette().color(QPalette::Active, QPalette::Base);
    ASSERT_NE(filled, hollow);
    dialog_->StartSimulation();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Controls(dialog_).positionSlider->isEnabled(); }, kWaitMs));
    ASSERT_EQ(dialog_->Session().Timeline()->length, std::chrono::seconds(2400));
    // The lane fills in as the scan publishes it (on the status refresh).
    ASSERT_TRUE(QTest::qWaitFor([&] { return ColourAt(2100s) == filled; }, kWaitMs));
    struct Case {
        microseconds at;
        QColor colour;
    };
    const Case cases[] = {{300s, filled},  {590s, filled},  {700s, hollow}, {1200s, hollow},
                          {1700s, hollow}, {1810s, filled}, {2100s, filled}};
    for (const Case& c : cases) {
        EXPECT_EQ(ColourAt(c.at), c.colour) << c.at.count() / 1000000 << " s";
    }

    // A real click in the lane, in the second span: the run goes there.
    const QPoint click(timeline_->XOf(2100s), timeline_->LaneRect(0).center().y());
    const microseconds target = timeline_->PositionAt(click.x());
    ASSERT_GT(target, 2000s);
    QTest::mouseClick(timeline_, Qt::LeftButton, {}, click);
    EXPECT_GE(Position(), target);
    EXPECT_LT(Position(), target + 5s);
}

TEST_F(RunTimelineTest, PointingAtTheLaneTellsTheTimeOfDayAndWhetherTheFeedHasRecordsThere) {
    ASSERT_NE(timeline_, nullptr);
    dialog_->StartSimulation();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Controls(dialog_).positionSlider->isEnabled(); }, kWaitMs));
    const std::int64_t originMs = dialog_->Session().Timeline()->originMs;
    struct Case {
        microseconds at;
        std::string state;
    };
    const Case cases[] = {{300s, "records"}, {1200s, "gap"}, {2100s, "records"}};
    for (const Case& c : cases) {
        const QPoint point(timeline_->XOf(c.at), timeline_->LaneRect(0).center().y());
        const std::string expected =
            RecordedTimeOfDayText(originMs, timeline_->PositionAt(point.x())) + "  GPS: " + c.state;
        // The scan fills the lane in on the status refresh: wait for what it tells.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QHelpEvent help(QEvent::ToolTip, point, timeline_->mapToGlobal(point));
                QCoreApplication::sendEvent(timeline_, &help);
                return QToolTip::text().toStdString() == expected;
            },
            kWaitMs))
            << expected << " / " << QToolTip::text().toStdString();
    }
}

// Whether `colour` is painted anywhere in `area` of the timeline (or, with `other`, any other
// colour than it).
bool Painted(RunTimeline& timeline, const QRect& area, const QColor& colour, bool other = false) {
    const QImage image = timeline.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor at =
                image.pixelColor(QPoint(static_cast<int>(x * ratio), static_cast<int>(y * ratio)));
            if ((at == colour) != other) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(RunTimelineTest, EachLaneIsLabelledWithItsCategoryBesideAKey) {
    ASSERT_NE(timeline_, nullptr);
    timeline_->resize(600, timeline_->sizeHint().height());
    const QPalette palette = timeline_->palette();
    const QColor window = palette.color(QPalette::Active, QPalette::Window);
    const QColor filled = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor hollow = palette.color(QPalette::Active, QPalette::Base);
    dialog_->StartSimulation();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Controls(dialog_).positionSlider->isEnabled(); }, kWaitMs));
    // The label lies left of the lane, its text drawn on the window's colour, readable: as high
    // as the lane and taller than a few pixels.
    const QRect label = timeline_->LabelRect(0);
    const QRect lane = timeline_->LaneRect(0);
    ASSERT_GT(label.width(), 0);
    EXPECT_LT(label.right(), lane.left());
    EXPECT_GE(label.height(), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Painted(*timeline_, label, window, true); }, kWaitMs));
    // Pointing at it names the category whole.
    const QPoint point = label.center();
    QHelpEvent help(QEvent::ToolTip, point, timeline_->mapToGlobal(point));
    QCoreApplication::sendEvent(timeline_, &help);
    EXPECT_EQ(QToolTip::text().toStdString(), "GPS");
    // The key, right of the lanes, shows the filled and the hollow mark and their words.
    const QRect key = timeline_->KeyRect();
    EXPECT_GT(key.left(), lane.right());
    EXPECT_TRUE(Painted(*timeline_, key, filled));
    EXPECT_TRUE(Painted(*timeline_, key, hollow));
}

TEST_F(RunTimelineTest, AClickDoesNotSeekWhileTheRunCannotBeSought) {
    ASSERT_NE(timeline_, nullptr);
    // Idle: nothing plays, a click on the lane does nothing.
    QTest::mouseClick(timeline_, Qt::LeftButton, {}, timeline_->LaneRect(0).center());
    EXPECT_FALSE(dialog_->Session().Position());
    dialog_->StartSimulation();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Controls(dialog_).positionSlider->isEnabled(); }, kWaitMs));
    // With a poll interval the run cannot be sought, and the slider is off: so is the timeline.
    dialog_->Session().SetPollInterval(1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !Controls(dialog_).positionSlider->isEnabled(); }, kWaitMs));
    const microseconds before = Position();
    QTest::mouseClick(timeline_, Qt::LeftButton, {},
                      QPoint(timeline_->XOf(2100s), timeline_->LaneRect(0).center().y()));
    EXPECT_LT(Position(), before + 60s);
}

}  // namespace
}  // namespace sondrel::test
