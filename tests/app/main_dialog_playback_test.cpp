// Speed, Pause/Resume, the start time and what is playing, on the real dialog playing to a
// pseudo-terminal.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>
#include <utility>
#include <vector>

#include "app/status_view.h"
#include "engine/playback_clock.h"
#include "session/playback_switches.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/pseudo_terminal.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;

constexpr int kWaitMs = 10000;

// Records of "$<tag>,<n>" at the given milliseconds after 10:00:00.000.
std::string Recording(const std::string& tag, const std::vector<long long>& moments) {
    std::string file;
    for (std::size_t n = 0; n < moments.size(); ++n) {
        file += RawRecord(moments[n], "$" + tag + "," + std::to_string(n));
    }
    return file;
}

class PlaybackClocksTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        com1_.emplace("SONDREL_COM1", pty_.SlavePath());
    }

    static std::string Cell(const MainDialog& dialog, int row, int column) {
        const QTableWidgetItem* item = Controls(dialog).feedTable->item(row, column);
        return item == nullptr ? std::string("<none>") : item->text().toStdString();
    }
    // Waits until the feed table's cell reads `text`.
    static bool CellBecomes(const MainDialog& dialog, int row, int column,
                            const std::string& text) {
        return QTest::qWaitFor(
            [&] {
                return Controls(dialog).feedTable->rowCount() > row &&
                       Cell(dialog, row, column) == text;
            },
            kWaitMs);
    }
    static std::string Speed(const MainDialog& dialog) {
        return Controls(dialog).speedCombo->currentText().toStdString();
    }

    PseudoTerminal pty_;
    std::optional<ScopedEnv> com1_;
};

TEST_F(PlaybackClocksTest, InitialStates) {
    auto dialog = StartDialog();
    EXPECT_EQ(Speed(*dialog), "1\u00D7");
    EXPECT_EQ(dialog->PlaybackSpeed(), 1.0);
    std::vector<std::string> items;
    for (int i = 0; i < Controls(dialog).speedCombo->count(); ++i) {
        items.push_back(Controls(dialog).speedCombo->itemText(i).toStdString());
    }
    EXPECT_EQ(items, (std::vector<std::string>{"0.1\u00D7", "0.25\u00D7", "0.5\u00D7", "1\u00D7",
                                               "2\u00D7", "5\u00D7", "10\u00D7", "20\u00D7",
                                               "50\u00D7", "100\u00D7", "max"}));
    EXPECT_FALSE(Controls(dialog).pauseButton->isEnabled());
    EXPECT_EQ(Controls(dialog).pauseButton->text(), "Pause");
    EXPECT_EQ(Controls(dialog).startAtEdit.GetText(), "");
    EXPECT_FALSE(Controls(dialog).startAtEdit.IsReadOnly());
    EXPECT_EQ(Controls(dialog).feedTable->rowCount(), 0);
    EXPECT_EQ(Controls(dialog).feedTable->columnCount(), StatusView::kColumnCount);
}

// Every control beyond the classic dialog says what it does when pointed at; the classic ones
// keep the look they always had, without one.
TEST_F(PlaybackClocksTest, ControlsBeyondTheClassicOnesHaveTooltips) {
    auto dialog = StartDialog();
    const auto& controls = Controls(dialog);
    const std::vector<std::pair<const char*, QWidget*>> added = {
        {"speed", controls.speedCombo},
        {"pause", controls.pauseButton},
        {"start at", controls.startAtEdit.Widget()},
        {"feed table", controls.feedTable},
        {"position slider", controls.positionSlider},
        {"position time", controls.positionLabel},
        {"line load", controls.lineLoad},
        {"port target", controls.portTarget},
        {"line status", controls.lineStatus},
    };
    for (const auto& [name, widget] : added) {
        EXPECT_FALSE(widget->toolTip().isEmpty()) << name;
    }
    const std::vector<std::pair<const char*, QWidget*>> classic = {
        {"start", controls.startButton},       {"stop", controls.stopButton},
        {"exit", controls.exitButton},         {"save", controls.saveButton},
        {"port", controls.portCombo.Widget()}, {"categories", controls.categoryList.Widget()},
    };
    for (const auto& [name, widget] : classic) {
        EXPECT_TRUE(widget->toolTip().isEmpty()) << name;
    }
    // Every other control, including any added later: each that takes the focus or shows news
    // (a label with a name; captions have none) says what it does.
    const QStringList classicNames = {"IDC_CATEGORY_LIST",
                                      "IDC_TIMESTAMP_LIST",
                                      "IDC_CURRENT_DATA_LIST",
                                      "IDC_PORT_COMBO",
                                      "IDOK",
                                      "IDC_STOP_SIMULATION",
                                      "IDCANCEL",
                                      "IDC_SAVE_SELECTIONS",
                                      "IDC_OVERRIDE_POLL",
                                      "IDC_POLL_INTERVAL"};
    int swept = 0;
    for (QWidget* widget : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (classicNames.contains(widget->objectName())) continue;
        const bool caption =
            qobject_cast<QLabel*>(widget) != nullptr && widget->objectName().isEmpty();
        if (caption ||
            (widget->focusPolicy() == Qt::NoFocus && qobject_cast<QLabel*>(widget) == nullptr)) {
            continue;
        }
        ++swept;
        EXPECT_FALSE(widget->toolTip().isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
    EXPECT_GE(swept, static_cast<int>(added.size()));
}

TEST_F(PlaybackClocksTest, PauseAndResumeHoldTheFeedsWhileARunPlays) {
    // The second record's moment comes a second after the first: a pause holds it.
    AddRawFile("GPS_1.raw", Recording("GPS", {0, 1000, 2000}));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->PauseSimulation();  // nothing plays: no pause
    EXPECT_FALSE(dialog->SimulationPaused());

    dialog->StartSimulation();
    EXPECT_TRUE(Controls(dialog).pauseButton->isEnabled());
    EXPECT_EQ(Controls(dialog).pauseButton->text(), "Pause");
    EXPECT_EQ(pty_.ReadExactly(7), "$GPS,0\n");
    Controls(dialog).pauseButton->click();
    EXPECT_TRUE(dialog->SimulationPaused());
    EXPECT_EQ(Controls(dialog).pauseButton->text(), "Resume");
    // The feed reaches its next record's moment and is held there.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto feeds = dialog->Session().Status().feeds;
            return feeds.size() == 1 && feeds[0].state == FeedState::kPaused;
        },
        kWaitMs));
    EXPECT_EQ(dialog->Session().Status().feeds[0].records, 1u);
    EXPECT_TRUE(CellBecomes(*dialog, 0, StatusView::kStateColumn, "paused"));
    EXPECT_EQ(pty_.ReadAvailable(), "");

    Controls(dialog).pauseButton->click();
    EXPECT_FALSE(dialog->SimulationPaused());
    EXPECT_EQ(Controls(dialog).pauseButton->text(), "Pause");
    EXPECT_EQ(pty_.ReadUntil("$GPS,1\n"), "$GPS,1\n");

    // Stop ends a pause with its run; the next Start plays at once.
    dialog->PauseSimulation();
    dialog->StopSimulation();
    EXPECT_FALSE(dialog->SimulationPaused());
    EXPECT_FALSE(Controls(dialog).pauseButton->isEnabled());
    EXPECT_EQ(Controls(dialog).pauseButton->text(), "Pause");
    pty_.ReadAvailable();
    dialog->StartSimulation();
    EXPECT_EQ(pty_.ReadExactly(7), "$GPS,0\n");
    EXPECT_TRUE(Controls(dialog).pauseButton->isEnabled());

    // Exit while paused ends every feed.
    dialog->PauseSimulation();
    dialog->Exit();
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_FALSE(Controls(dialog).pauseButton->isEnabled());
}

TEST_F(PlaybackClocksTest, SpeedReachesTheSession) {
    auto dialog = StartDialog();
    const struct {
        int item;
        double speed;
    } picks[] = {{6, 10.0}, {0, 0.1}, {10, PlaybackClock::kMaxSpeed}, {3, 1.0}};
    for (const auto& pick : picks) {
        Controls(dialog).speedCombo->setCurrentIndex(pick.item);  // as a pick from the list does
        EXPECT_EQ(dialog->Session().Speed(), pick.speed);
        EXPECT_EQ(dialog->PlaybackSpeed(), pick.speed);
    }

    // A factor the list lacks gets its own item in order; the list shows the speed in force.
    EXPECT_TRUE(dialog->SetPlaybackSpeed(3.5));
    EXPECT_EQ(Speed(*dialog), "3.5\u00D7");
    EXPECT_EQ(Controls(dialog).speedCombo->currentIndex(), 5);  // after 2x, before 5x
    EXPECT_EQ(dialog->Session().Speed(), 3.5);
    EXPECT_TRUE(dialog->SetPlaybackSpeed(3.5));
    EXPECT_EQ(Controls(dialog).speedCombo->count(), 12);  // not twice
    EXPECT_TRUE(dialog->SetPlaybackSpeed(PlaybackClock::kMaxSpeed));
    EXPECT_EQ(Speed(*dialog), "max");
    for (const double refused : {0.05, 100.5, -2.0}) {
        EXPECT_FALSE(dialog->SetPlaybackSpeed(refused)) << refused;
        EXPECT_EQ(dialog->PlaybackSpeed(), PlaybackClock::kMaxSpeed);
        EXPECT_EQ(Speed(*dialog), "max");
    }
}

// The speed is changed while the second record waits: the records after it were recorded a
// minute apart and leave at once, at the new speed.
TEST_F(PlaybackClocksTest, ASpeedChangeAppliesToARunThatPlays) {
    AddRawFile("GPS_1.raw", Recording("GPS", {0, 1500, 61500, 121500}));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->StartSimulation();
    EXPECT_EQ(pty_.ReadExactly(7), "$GPS,0\n");
    Controls(dialog).speedCombo->setCurrentIndex(Controls(dialog).speedCombo->count() - 1);  // max
    EXPECT_EQ(dialog->Session().Speed(), PlaybackClock::kMaxSpeed);
    const std::string rest = "$GPS,1\n$GPS,2\n$GPS,3\n";
    EXPECT_EQ(pty_.ReadExactly(rest.size()), rest);
    dialog->StopSimulation();  // at max speed the file would go round and round
}

TEST_F(PlaybackClocksTest, AMalformedStartTimeRefusesStart) {
    AddRawFile("GPS_1.raw", Recording("GPS", {0, 1000}));
    for (const char* entry : {"10:00", "25:00:00", "10:60:00", "9:00:00", "10:00:00x", "noon"}) {
        SCOPED_TRACE(entry);
        boxes_->Clear();
        auto dialog = StartDialog();
        Select(*dialog, {"GPS"}, "1");
        Controls(dialog).startAtEdit.SetText(entry);
        dialog->StartSimulation();
        const auto shown = DialogBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], (MessageBoxRequest{"Sondrel", InvalidStartTimeText(entry),
                                               MessageButtons::Ok, MessageIcon::None, true}));
        EXPECT_FALSE(dialog->PortOpen());
        EXPECT_TRUE(Controls(dialog).startButton->isEnabled());
        EXPECT_FALSE(Controls(dialog).startAtEdit.IsReadOnly());
        EXPECT_EQ(Controls(dialog).startAtEdit.GetText(), entry);
    }
}

TEST_F(PlaybackClocksTest, TheStartTimeIsReadAtStart) {
    AddRawFile("GPS_1.raw", Recording("GPS", {0, 1000, 2000}));
    const struct {
        std::string entry;
        std::optional<std::int64_t> startAt;
        std::string first;  // the first record on the line
    } cases[] = {
        {"", std::nullopt, "$GPS,0\n"},
        {" 10:00:01 ", 36001000, "$GPS,1\n"},  // blanks around it are passed over
        {"10:00:02", 36002000, "$GPS,2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        auto dialog = StartDialog();
        Select(*dialog, {"GPS"}, "1");
        Controls(dialog).startAtEdit.SetText(c.entry);
        dialog->StartSimulation();
        EXPECT_EQ(dialog->Session().StartAt(), c.startAt);
        EXPECT_TRUE(Controls(dialog).startAtEdit.IsReadOnly());  // until Stop
        EXPECT_EQ(pty_.ReadExactly(c.first.size()), c.first);
        dialog->StopSimulation();
        EXPECT_FALSE(Controls(dialog).startAtEdit.IsReadOnly());
        pty_.ReadAvailable();
    }
    EXPECT_TRUE(DialogBoxes().empty());
}

// A start time after every record of one feed: the status line says that feed plays from its
// beginning, the other starts at the time, and the run goes on without a box.
TEST_F(PlaybackClocksTest, AStartTimeAFeedNeverReachesIsSaidInTheStatusLine) {
    AddRawFile("GPS_1.raw", Recording("GPS", {0, 1000, 2000, 3000}));
    AddRawFile("GYRO_1.raw", Recording("GYRO", {0, 500}));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS", "GYRO"}, "1");
    Controls(dialog).startAtEdit.SetText("10:00:02");
    dialog->StartSimulation();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !Controls(dialog).lineStatus->text().isEmpty(); }, kWaitMs));
    EXPECT_EQ(Controls(dialog).lineStatus->text(),
              "Start at 10:00:02: no recording of GYRO reaches it; GYRO plays from its "
              "beginning.");
    const std::string wire = pty_.ReadUntil("$GPS,3\n");
    EXPECT_NE(wire.find("$GYRO,0\n"), std::string::npos) << wire;
    EXPECT_EQ(wire.find("$GPS,1\n"), std::string::npos) << wire;
    EXPECT_TRUE(dialog->PortOpen());
    EXPECT_TRUE(DialogBoxes().empty());
    // The next Start begins with a clean status line.
    dialog->StopSimulation();
    Controls(dialog).startAtEdit.SetText("");
    dialog->StartSimulation();
    EXPECT_EQ(Controls(dialog).lineStatus->text(), "");
    EXPECT_NE(pty_.ReadUntil("$GYRO,1\n").find("$GYRO,1\n"), std::string::npos);
    // A notice would come before the feed's first record, in the same posts as the records.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Controls(dialog).currentDataList.FindString(-1, "$GYRO,1") >= 0; }, kWaitMs));
    EXPECT_EQ(Controls(dialog).lineStatus->text(), "");
    dialog->Exit();
}

// Two records, then a minute's wait; a second feed whose file is empty.
TEST_F(PlaybackClocksTest, TheFeedTableShowsARun) {
    const std::string gps = Recording("GPS", {0, 100, 60100});
    AddRawFile("GPS_1.raw", gps);
    AddRawFile("DEPTH_1.raw", "");
    auto dialog = StartDialog();
    Select(*dialog, {"GPS", "DEPTH"}, "1");
    dialog->StartSimulation();
    EXPECT_EQ(pty_.ReadUntil("$GPS,1\n"), "$GPS,0\n$GPS,1\n");
    // One row per feed, in the order of the category list, which is the directory's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Controls(dialog).feedTable->rowCount() == 2 &&
                   !Cell(*dialog, 0, StatusView::kFeedColumn).empty() &&
                   !Cell(*dialog, 1, StatusView::kFeedColumn).empty();
        },
        kWaitMs));
    const int gpsRow = Cell(*dialog, 0, StatusView::kFeedColumn) == "GPS" ? 0 : 1;
    const int depthRow = 1 - gpsRow;
    EXPECT_EQ(Cell(*dialog, depthRow, StatusView::kFeedColumn), "DEPTH");
    ASSERT_TRUE(CellBecomes(*dialog, gpsRow, StatusView::kRecordsColumn, "2"));
    EXPECT_EQ(Cell(*dialog, gpsRow, StatusView::kFileColumn), "GPS_1.raw");
    EXPECT_EQ(Cell(*dialog, gpsRow, StatusView::kRecordedColumn), "10:00:00.100");
    EXPECT_EQ(Cell(*dialog, gpsRow, StatusView::kBytesColumn), "14");
    EXPECT_TRUE(Cell(*dialog, gpsRow, StatusView::kLatenessColumn).ends_with(" ms"));
    const std::string state = Cell(*dialog, gpsRow, StatusView::kStateColumn);
    EXPECT_TRUE(state.starts_with("waiting ") && state.ends_with(" s")) << state;
    const auto* bar = qobject_cast<QProgressBar*>(
        Controls(dialog).feedTable->cellWidget(gpsRow, StatusView::kPositionColumn));
    ASSERT_NE(bar, nullptr);
    const std::size_t twoLines = gps.find("$GPS,2") - 24;  // the third line's start
    EXPECT_EQ(bar->value(), static_cast<int>(twoLines * 1000 / gps.size()));
    EXPECT_TRUE(CellBecomes(*dialog, depthRow, StatusView::kStateColumn, "ended: empty file"));
    EXPECT_EQ(Cell(*dialog, depthRow, StatusView::kFileColumn), "DEPTH_1.raw");
    EXPECT_EQ(Cell(*dialog, depthRow, StatusView::kRecordsColumn), "0");
    // A pseudo-terminal has no wire and so no capacity: what was sent, no "of 960".
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QString load = Controls(dialog).lineLoad->text();
            return load.startsWith("Line load: ") && load.endsWith(" bytes/s (last 10 s)") &&
                   !load.contains(" of ");
        },
        kWaitMs))
        << Controls(dialog).lineLoad->text().toStdString();

    // Stopped: the rows stay as they stood; the feed that still played reads "stopped".
    dialog->StopSimulation();
    EXPECT_EQ(Controls(dialog).feedTable->rowCount(), 2);
    EXPECT_EQ(Cell(*dialog, gpsRow, StatusView::kStateColumn), "stopped");
    EXPECT_EQ(Cell(*dialog, gpsRow, StatusView::kRecordsColumn), "2");
    EXPECT_EQ(Cell(*dialog, depthRow, StatusView::kStateColumn), "ended: empty file");
    EXPECT_TRUE(Controls(dialog).lineLoad->text().isEmpty());
}

// Records of 200 bytes every 10 ms want about 20000 bytes/s, far more than a 9600 baud line
// carries. A pseudo-terminal carries them all, and every feed keeps up: the load line shows what
// was sent and warns of nothing, reads "paused" while paused, and at max speed shows what was
// sent, however much.
TEST_F(PlaybackClocksTest, ThePseudoTerminalsLoadIsWhatWasSentWithoutAWarning) {
    std::vector<long long> moments;
    for (int i = 0; i < 3000; ++i) moments.push_back(i * 10);
    std::string flood;
    for (const long long moment : moments) flood += RawRecord(moment, std::string(200, 'F'));
    AddRawFile("FLOOD_1.raw", flood);
    auto dialog = StartDialog();
    Select(*dialog, {"FLOOD"}, "1");
    dialog->StartSimulation();
    const auto loadShows = [&](auto shown) {
        return QTest::qWaitFor(
            [&] {
                pty_.ReadAvailable();
                return shown(Controls(dialog).lineLoad->text());
            },
            kWaitMs);
    };
    const auto sending = [](const QString& load) {
        return load.startsWith("Line load: ") && load.endsWith(" bytes/s (last 10 s)") &&
               load.section(' ', 2, 2).toInt() > 960;
    };
    EXPECT_TRUE(loadShows(sending)) << Controls(dialog).lineLoad->text().toStdString();
    EXPECT_FALSE(Controls(dialog).lineLoad->text().contains("fall behind"));

    dialog->PauseSimulation();
    EXPECT_TRUE(loadShows([](const QString& load) { return load == "Line load: paused"; }))
        << Controls(dialog).lineLoad->text().toStdString();
    dialog->ResumeSimulation();
    ASSERT_TRUE(dialog->SetPlaybackSpeed(PlaybackClock::kMaxSpeed));
    EXPECT_TRUE(loadShows(sending)) << Controls(dialog).lineLoad->text().toStdString();
    EXPECT_FALSE(Controls(dialog).lineLoad->text().contains("fall behind"));
    dialog->Exit();
}

}  // namespace
}  // namespace sondrel::test
