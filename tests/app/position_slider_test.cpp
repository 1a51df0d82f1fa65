// The position slider on the real dialog playing to a pseudo-terminal: the texts it shows, when
// it is enabled, what its keys and a drag seek, and that it leaves Enter to the dialog.
#include "app/position_slider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableWidget>
#include <QTest>

#include "app/status_view.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/pseudo_terminal.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr int kWaitMs = 10000;

TEST(PositionTextTest, TimeOfDayAndSpans) {
    // 10:00:00.000 on a recorded day, in milliseconds since 1970.
    constexpr std::int64_t kTen = 1705312800000;
    struct Case {
        std::int64_t originMs;
        microseconds position;
        std::string timeOfDay;
        std::string span;
    };
    const Case cases[] = {
        {kTen, 0us, "10:00:00", "0:00:00"},
        {kTen, 123'999'999us, "10:02:03", "0:02:03"},  // seconds are not rounded up
        {kTen + 500, 1'600'000us, "10:00:02", "0:00:01"},
        {kTen + 14 * 3600'000LL - 1000, 2s, "00:00:01", "0:00:02"},  // past midnight
        {kTen, 30h + 5min, "16:05:00", "30:05:00"},                  // the hours go on
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecordedTimeOfDayText(c.originMs, c.position), c.timeOfDay);
        EXPECT_EQ(SpanText(c.position), c.span);
    }
    EXPECT_EQ(PositionText({kTen, std::chrono::minutes(10)}, 63s),
              "10:01:03  (0:01:03 of 0:10:00)");
    // The label's time of day and span tell the same second, whatever the origin's milliseconds.
    const struct {
        std::int64_t originMs;
        microseconds position;
        const char* label;
    } labels[] = {
        {kTen + 500, 1'600'000us, "10:00:02  (0:00:02 of 0:10:00)"},
        {kTen + 500, 400'000us, "10:00:00  (0:00:00 of 0:10:00)"},
        {kTen + 999, 1000us, "10:00:01  (0:00:01 of 0:10:00)"},
        {kTen + 14 * 3600'000LL - 300, 500'000us, "00:00:00  (0:00:01 of 0:10:00)"},
    };
    for (const auto& c : labels) {
        EXPECT_EQ(PositionText({c.originMs, std::chrono::minutes(10)}, c.position), c.label);
    }
}

// Notes whether a press of `key` passed the object it watches.
struct KeySeen : QObject {
    explicit KeySeen(int watched) : key(watched) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key) {
            seen = true;
        }
        return false;
    }
    int key;
    bool seen = false;
};

class PositionSliderTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        com1_.emplace("SONDREL_COM1", pty_.SlavePath());
        // A record a second for ten minutes, from 10:00:00.
        std::string gps;
        for (int n = 0; n < 600; ++n) gps += RawRecord(n * 1000LL, "$GPS," + std::to_string(n));
        AddRawFile("GPS_1.raw", gps);
        dialog_ = StartDialog();
        Select(*dialog_, {"GPS"}, "1");
    }

    QSlider& Slider() { return *Controls(dialog_).positionSlider; }
    std::string Label() { return Controls(dialog_).positionLabel->text().toStdString(); }
    microseconds Position() { return dialog_->Session().Position().value_or(-1s); }
    // Starts the run and waits until the slider is enabled (the feeds told the timeline).
    void StartAndWaitForSlider() {
        dialog_->StartSimulation();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Slider().isEnabled(); }, kWaitMs));
    }

    PseudoTerminal pty_;
    std::optional<ScopedEnv> com1_;
    std::unique_ptr<MainDialog> dialog_;
};

TEST_F(PositionSliderTest, FollowsTheRunAndIsOffWhileIdle) {
    EXPECT_FALSE(Slider().isEnabled());
    EXPECT_EQ(Label(), "");
    EXPECT_EQ(Slider().singleStep(), 10);
    EXPECT_EQ(Slider().pageStep(), 60);
    // In the tab order, after the feed table.
    EXPECT_EQ(Slider().focusPolicy(), Qt::StrongFocus);
    QWidget* next = Controls(dialog_).feedTable->nextInFocusChain();
    while (next != nullptr && Controls(dialog_).feedTable->isAncestorOf(next)) {
        next = next->nextInFocusChain();
    }
    EXPECT_EQ(next, &Slider());

    StartAndWaitForSlider();
    EXPECT_EQ(Slider().minimum(), 0);
    EXPECT_EQ(Slider().maximum(), 599);  // the first record to the last
    ASSERT_TRUE(QTest::qWaitFor([&] { return Label().rfind("10:00:0", 0) == 0; }, kWaitMs))
        << Label();
    EXPECT_NE(Label().find(" of 0:09:59)"), std::string::npos) << Label();

    // The refresh follows the run: a seek from elsewhere moves the slider.
    ASSERT_TRUE(dialog_->SeekTo(300s));
    EXPECT_GE(Slider().value(), 300);
    EXPECT_EQ(Label().substr(0, 8), "10:05:00");

    Controls(dialog_).stopButton->click();
    EXPECT_FALSE(Slider().isEnabled());
    EXPECT_EQ(Label(), "");
    EXPECT_FALSE(dialog_->SeekTo(10s));
}

TEST_F(PositionSliderTest, OnAtMaxSpeedOffWithAPollInterval) {
    StartAndWaitForSlider();
    // At max the clock follows the slowest feed: the slider shows it and seeks there too.
    const int max = Controls(dialog_).speedCombo->findText("max");
    Controls(dialog_).speedCombo->setCurrentIndex(max);
    EXPECT_TRUE(Slider().isEnabled());
    ASSERT_TRUE(dialog_->SeekTo(300s));
    EXPECT_GE(Slider().value(), 300);
    EXPECT_NE(Label(), "");
    Controls(dialog_).speedCombo->setCurrentIndex(
        Controls(dialog_).speedCombo->findText("1\u00D7"));
    EXPECT_TRUE(Slider().isEnabled());
    Controls(dialog_).stopButton->click();

    // A poll interval paces by the wall clock: there is nothing to seek, from start to stop.
    Controls(dialog_).overridePollCheck.Widget()->click();
    Controls(dialog_).pollIntervalEdit.SetText("1");
    dialog_->StartSimulation();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto* records = Controls(dialog_).feedTable->item(0, StatusView::kRecordsColumn);
            return records != nullptr && records->text() == "2";
        },
        kWaitMs));
    EXPECT_FALSE(Slider().isEnabled());
    EXPECT_EQ(Label(), "");
}

TEST_F(PositionSliderTest, EachKeySeeksByItsStep) {
    StartAndWaitForSlider();
    ASSERT_TRUE(dialog_->SeekTo(200s));
    // Paused, the run stands still: each step is exact, from where the run stood.
    dialog_->PauseSimulation();
    const microseconds start = Position();
    ASSERT_GE(start, 200s);
    ASSERT_LT(start, 201s);
    QSignalSpy sought(dialog_.get(), &MainDialog::Sought);
    struct Case {
        Qt::Key key;
        microseconds expected;
    };
    const Case cases[] = {
        {Qt::Key_Right, start + 10s},
        {Qt::Key_Up, start + 20s},
        {Qt::Key_PageUp, start + 80s},
        {Qt::Key_PageDown, start + 20s},
        {Qt::Key_Left, start + 10s},
        {Qt::Key_Down, start},
        {Qt::Key_End, 539s},     // the run's last minute, not its last record
        {Qt::Key_PageUp, 599s},  // the end
        {Qt::Key_Right, 599s},   // no further on
        {Qt::Key_Home, 0s},
        {Qt::Key_Left, 0s},  // no further back
    };
    for (const Case& c : cases) {
        QTest::keyClick(&Slider(), c.key);
        EXPECT_EQ(Position(), c.expected) << QTest::toString(c.key);
        ASSERT_EQ(sought.size(), 1) << QTest::toString(c.key);
        EXPECT_EQ(microseconds(sought.takeFirst().at(0).toLongLong()), c.expected);
    }
    EXPECT_TRUE(sought.isEmpty());
    EXPECT_TRUE(dialog_->SimulationPaused());  // a seek keeps the pause

    // Enter is not the slider's: it goes on to the dialog, whose default button is Start.
    KeySeen dialogSees(Qt::Key_Return);
    dialog_->installEventFilter(&dialogSees);
    QTest::keyClick(&Slider(), Qt::Key_Return);
    EXPECT_TRUE(dialogSees.seen);
    EXPECT_EQ(Position(), 0s);
    EXPECT_TRUE(sought.isEmpty());
}

TEST_F(PositionSliderTest, ADragShowsWhereItGoesAndTheReleaseSeeksOnce) {
    dialog_->setWindowState(Qt::WindowNoState);
    dialog_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog_.get()));
    StartAndWaitForSlider();
    QSignalSpy sought(dialog_.get(), &MainDialog::Sought);

    QStyleOptionSlider option;
    option.initFrom(&Slider());
    option.orientation = Qt::Horizontal;
    option.minimum = Slider().minimum();
    option.maximum = Slider().maximum();
    option.sliderPosition = Slider().sliderPosition();
    option.sliderValue = Slider().value();
    option.subControls = QStyle::SC_SliderHandle;
    const QRect handle = Slider().style()->subControlRect(QStyle::CC_Slider, &option,
                                                          QStyle::SC_SliderHandle, &Slider());
    const QPoint grab = handle.center();
    const QPoint drop(Slider().width() / 2, grab.y());
    QTest::mousePress(&Slider(), Qt::LeftButton, {}, grab);
    ASSERT_TRUE(Slider().isSliderDown());
    QMouseEvent move(QEvent::MouseMove, drop, Slider().mapToGlobal(drop), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Slider(), &move);
    const int held = Slider().sliderPosition();
    ASSERT_GT(held, 200);
    // The label tells where the slider would go; nothing is sought yet, and the refreshes that
    // come while the run plays on leave the held slider where it is.
    EXPECT_EQ(Label(), PositionText(*dialog_->Session().Timeline(), std::chrono::seconds(held)));
    const microseconds before = Position();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Position() > before + 1s; }, kWaitMs));
    EXPECT_EQ(Slider().sliderPosition(), held);
    EXPECT_TRUE(sought.isEmpty());
    EXPECT_LT(Position(), 100s);

    QTest::mouseRelease(&Slider(), Qt::LeftButton, {}, drop);
    ASSERT_EQ(sought.size(), 1);
    EXPECT_EQ(microseconds(sought.at(0).at(0).toLongLong()), std::chrono::seconds(held));
    EXPECT_GE(Position(), std::chrono::seconds(held));
    EXPECT_LT(Position(), std::chrono::seconds(held + 5));

    // Held when the run can no longer be sought (here: stopped): the slider lets go without a
    // seek, and follows the next run once it can be sought.
    QTest::mousePress(&Slider(), Qt::LeftButton, {}, drop);
    ASSERT_TRUE(Slider().isSliderDown());
    Controls(dialog_).stopButton->click();
    EXPECT_FALSE(Slider().isEnabled());
    EXPECT_FALSE(Slider().isSliderDown());
    QTest::mouseRelease(&Slider(), Qt::LeftButton, {}, drop);
    EXPECT_EQ(sought.size(), 1);
    StartAndWaitForSlider();
    ASSERT_TRUE(dialog_->SeekTo(30s));
    EXPECT_EQ(Slider().value(), 30);
}

}  // namespace
}  // namespace sondrel::test
