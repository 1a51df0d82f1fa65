// Start, Stop, Exit and Overide Poll Time on the real dialog, playing to pseudo-terminals.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "session/message_texts.h"
#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/threads_cannot_start.h"

namespace sondrel::test {
namespace {

// Records a second apart: a worker plays the first at once and then waits.
std::string SlowFile(const std::string& tag) {
    return RawRecord(0, "$" + tag + ",1") + RawRecord(1000, "$" + tag + ",2");
}

class SimulationTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        com1_.emplace("SONDREL_COM1", pty_.SlavePath());
        com60_.emplace("SONDREL_COM60", root_.Root() + "no-such-device");
    }

    struct States {
        bool start, stop, editReadOnly, checkEnabled;
        friend bool operator==(const States&, const States&) = default;
    };
    static States ControlStates(const MainDialog& dialog) {
        return {Controls(dialog).startButton->isEnabled(), Controls(dialog).stopButton->isEnabled(),
                Controls(dialog).pollIntervalEdit.IsReadOnly(),
                Controls(dialog).overridePollCheck.Widget()->isEnabled()};
    }
    static constexpr States kRunning{false, true, true, false};
    static constexpr States kIdle{true, false, false, true};
    static constexpr States kInitial{true, true, true, true};

    PseudoTerminal pty_;
    std::optional<ScopedEnv> com1_;
    std::optional<ScopedEnv> com60_;
};

TEST_F(SimulationTest, SelectionChecksInOrderOfPrecedenceChangeNothing) {
    for (const char* category : {"A", "B", "C", "D", "E", "F"}) {
        AddRawFile(std::string(category) + "_1.raw", SlowFile(category));
    }
    struct Case {
        bool timeStamp;
        int categories;
        const std::string& message;
    };
    const Case cases[] = {
        {false, 0, kSelectTimeStampText}, {false, 3, kSelectTimeStampText},
        {false, 6, kSelectTimeStampText}, {true, 0, kSelectRawFileText},
        {true, 6, kTooManyRawFilesText},
    };
    for (const auto& c : cases) {
        boxes_->Clear();
        auto dialog = StartDialog();
        const std::vector<std::string> all = {"A", "B", "C", "D", "E", "F"};
        Select(*dialog, {all.begin(), all.begin() + c.categories}, c.timeStamp ? "1" : "");
        Controls(dialog).currentDataList.AddString("kept");
        dialog->StartSimulation();
        const auto shown = DialogBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], (MessageBoxRequest{"Sondrel", c.message, MessageButtons::Ok,
                                               MessageIcon::None, true}));
        EXPECT_EQ(ControlStates(*dialog), kInitial);
        EXPECT_EQ(Controls(dialog).currentDataList.GetCount(), 1);
        EXPECT_FALSE(dialog->PortOpen());
    }
}

TEST_F(SimulationTest, FiveCategoriesStartFiveWorkersAndRunningStates) {
    for (const char* category : {"A", "B", "C", "D", "E"}) {
        AddRawFile(std::string(category) + "_1.raw", SlowFile(category));
    }
    auto dialog = StartDialog();
    Select(*dialog, {"A", "B", "C", "D", "E"}, "1");
    Controls(dialog).currentDataList.AddString("old");
    dialog->StartSimulation();
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_EQ(ControlStates(*dialog), kRunning);
    EXPECT_TRUE(dialog->PortOpen());
    EXPECT_EQ(dialog->RunningWorkers(), 5);
    // Each worker's first payload shows in the list and arrives at the port.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Controls(dialog).currentDataList.GetCount() == 5; }, 10000));
    const std::string sent = pty_.ReadExactly(5 * std::string("$A,1\n").size());
    for (const char* payload : {"$A,1\n", "$B,1\n", "$C,1\n", "$D,1\n", "$E,1\n"}) {
        EXPECT_NE(sent.find(payload), std::string::npos) << payload;
    }
    dialog->Exit();
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_EQ(dialog->KeptRuns(), 0u);
    EXPECT_EQ(dialog->IndexedFiles(), 0u);
}

TEST_F(SimulationTest, PollQuestionForEmptyZeroLettersAndNegativeEntries) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    for (const char* entry : {"", "0", "abc", "12s", "-4"}) {
        for (const int answer : {IDOK, IDCANCEL}) {
            boxes_->Clear();
            auto dialog = StartDialog();
            Select(*dialog, {"GPS"}, "1");
            Controls(dialog).overridePollCheck.Widget()->click();
            Controls(dialog).pollIntervalEdit.SetText(entry);
            Controls(dialog).currentDataList.AddString("old");
            boxes_->QueueAnswer(answer);
            dialog->StartSimulation();
            const auto shown = DialogBoxes();
            ASSERT_EQ(shown.size(), 1u) << entry;
            EXPECT_EQ(shown[0],
                      (MessageBoxRequest{"Sondrel", kInvalidPollIntervalText,
                                         MessageButtons::OkCancel, MessageIcon::None, true}));
            EXPECT_EQ(dialog->Session().PollInterval(), 0);
            EXPECT_EQ(Controls(dialog).currentDataList.GetCount(), 0);
            if (answer == IDOK) {
                EXPECT_EQ(ControlStates(*dialog), kRunning);
                EXPECT_EQ(dialog->RunningWorkers(), 1);
            } else {
                EXPECT_EQ(ControlStates(*dialog), kIdle);
                EXPECT_EQ(Controls(dialog).overridePollCheck.GetCheck(), 1);
                EXPECT_EQ(Controls(dialog).pollIntervalEdit.GetText(), entry);
                EXPECT_FALSE(dialog->PortOpen());
                EXPECT_EQ(dialog->RunningWorkers(), 0);
            }
        }
    }
}

TEST_F(SimulationTest, PollIntervalEntryIsTakenWhenTicked) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    Controls(dialog).pollIntervalEdit.SetText("10");
    dialog->StartSimulation();  // not ticked: the entry is not read
    EXPECT_EQ(dialog->Session().PollInterval(), 0);
    dialog->StopSimulation();
    Controls(dialog).overridePollCheck.Widget()->click();
    dialog->StartSimulation();
    EXPECT_EQ(dialog->Session().PollInterval(), 10);
    EXPECT_TRUE(DialogBoxes().empty());
    dialog->StopSimulation();
    EXPECT_EQ(dialog->Session().PollInterval(), 0);
}

TEST_F(SimulationTest, PortThatCannotBeOpenedIsNamedAndTheDialogIsIdleAndSaysWhy) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    Controls(dialog).portCombo.SetCurSel(59);
    dialog->StartSimulation();
    auto shown = DialogBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Error open the serial port.COM60");
    EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(ControlStates(*dialog), kIdle);
    EXPECT_FALSE(Controls(dialog).pauseButton->isEnabled());
    EXPECT_FALSE(dialog->PortOpen());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    // The status line names the port, where it leads and the system's reason.
    const std::string status = Controls(dialog).lineStatus->text().toStdString();
    EXPECT_NE(status.find("COM60 (" + root_.Root() + "no-such-device): "), std::string::npos)
        << status;
    EXPECT_GT(status.size(), status.find("no-such-device): ") + 17) << status;
    // A Start on a port that opens plays, and says nothing of the failure any more.
    boxes_->Clear();
    Controls(dialog).portCombo.SetCurSel(0);
    dialog->StartSimulation();
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_TRUE(dialog->PortOpen());
    EXPECT_EQ(Controls(dialog).lineStatus->text().indexOf("COM60"), -1);
}

TEST_F(SimulationTest, FileMatchIgnoresCaseAndCategoriesWithoutFileAreSkipped) {
    AddRawFile("gps_2.raw", SlowFile("gps2"));
    AddRawFile("GPS_1.RAW", SlowFile("GPS1"));
    AddRawFile("DEPTH_3.raw", SlowFile("DEPTH3"));
    auto dialog = StartDialog();
    // The directory's order decides which of the two spellings is listed; the time stamp chosen
    // is that of the file written in the other one.
    ASSERT_EQ(Controls(dialog).categoryList.GetCount(), 2);
    const int gpsItem = Controls(dialog).categoryList.GetText(0) == "DEPTH" ? 1 : 0;
    const std::string listed = Controls(dialog).categoryList.GetText(gpsItem);
    ASSERT_TRUE(listed == "gps" || listed == "GPS") << listed;
    const bool lowerListed = listed == "gps";
    const std::string timeStamp = lowerListed ? "1" : "2";
    const std::string payload = lowerListed ? "$GPS1,1\n" : "$gps2,1\n";
    Select(*dialog, {listed, "DEPTH"}, timeStamp);  // no DEPTH file with either time stamp
    dialog->StartSimulation();
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_EQ(dialog->RunningWorkers(), 1);
    // The list shows each payload sent, without its line end; the wire carries it whole.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Controls(dialog).currentDataList.GetCount() == 1; }, 10000));
    EXPECT_EQ(Controls(dialog).currentDataList.GetText(0), payload.substr(0, payload.size() - 1));
    EXPECT_EQ(pty_.ReadUntil("\n"), payload);
}

// The user-interface thread stuck (here it reads the line and handles no event) holds nothing
// up on the wire: the records keep leaving while the screen stands still, and the list catches
// up afterwards.
TEST_F(SimulationTest, RecordsLeaveWhileTheUserInterfaceIsStuck) {
    std::string file;
    for (int i = 0; i < 30; ++i) file += RawRecord(i * 20, "$R," + std::to_string(i));
    AddRawFile("R_1.raw", file + RawRecord(100000, "$R,later"));
    auto dialog = StartDialog();
    Select(*dialog, {"R"}, "1");
    dialog->StartSimulation();
    const std::string wire = pty_.ReadUntil("$R,29\n");
    EXPECT_NE(wire.find("$R,0\n$R,1\n"), std::string::npos) << wire;
    EXPECT_NE(wire.find("$R,29\n"), std::string::npos) << wire;
    EXPECT_EQ(Controls(dialog).currentDataList.GetCount(), 0);
    // The last record is posted just after its write, so the list may see it a moment later.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const int count = Controls(dialog).currentDataList.GetCount();
            return count > 0 && Controls(dialog).currentDataList.GetText(count - 1) == "$R,29";
        },
        10000));
    EXPECT_EQ(Controls(dialog).currentDataList.GetCount(), 14);
}

// The line's own thread (it reopens a lost line) is part of opening the port, so a system that
// can create no thread fails Start as a port that cannot be opened; a worker whose thread alone
// cannot be created is passed over (the run's own tests show that).
TEST_F(SimulationTest, StartWithoutThreadsFailsAsThePortAndLeavesNothingBehind) {
    AddRawFile("A_1.raw", SlowFile("A"));
    AddRawFile("B_1.raw", SlowFile("B"));
    auto dialog = StartDialog();
    Select(*dialog, {"A", "B"}, "1");
    {
        ThreadsCannotStart noThreads;
        dialog->StartSimulation();
    }
    EXPECT_EQ(DialogBoxes().size(), 1u);
    EXPECT_EQ(DialogBoxes()[0].text, PortOpenFailureText("COM1"));
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_FALSE(dialog->PortOpen());
    EXPECT_EQ(ControlStates(*dialog), kIdle);
    EXPECT_FALSE(Controls(dialog).lineStatus->text().isEmpty());
    boxes_->Clear();
    // Nothing is left behind: the next Start plays both.
    dialog->StartSimulation();
    EXPECT_EQ(dialog->RunningWorkers(), 2);
    EXPECT_TRUE(DialogBoxes().empty());
}

TEST_F(SimulationTest, NoFileForAnyCategoryKeepsThePortOpenWithNoWorker) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    AddRawFile("DEPTH_2.raw", SlowFile("DEPTH"));
    auto dialog = StartDialog();
    Select(*dialog, {"DEPTH"}, "1");
    dialog->StartSimulation();
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_TRUE(dialog->PortOpen());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_EQ(ControlStates(*dialog), kRunning);
}

TEST_F(SimulationTest, StopBeforeAnyStartAndTheOverrideBox) {
    auto dialog = StartDialog();
    dialog->Session().SetPollInterval(7);
    dialog->StopSimulation();
    EXPECT_EQ(ControlStates(*dialog), kIdle);
    EXPECT_EQ(dialog->Session().PollInterval(), 0);
    EXPECT_EQ(Controls(dialog).overridePollCheck.GetCheck(), 0);
    // Ticking makes the entry writable and puts the focus there, ready for the number;
    // unticking makes it read-only again; the text stays.
    Controls(dialog).pollIntervalEdit.SetText("3");
    ASSERT_EQ(dialog->focusWidget(), Controls(dialog).categoryList.Widget());
    Controls(dialog).overridePollCheck.Widget()->click();
    EXPECT_FALSE(Controls(dialog).pollIntervalEdit.IsReadOnly());
    EXPECT_EQ(dialog->focusWidget(), Controls(dialog).pollIntervalEdit.Widget());
    Controls(dialog).overridePollCheck.Widget()->click();
    EXPECT_TRUE(Controls(dialog).pollIntervalEdit.IsReadOnly());
    EXPECT_EQ(Controls(dialog).pollIntervalEdit.GetText(), "3");
}

TEST_F(SimulationTest, StopEndsTheWorkersAndKeepsTheListAndSelections) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->StartSimulation();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Controls(dialog).currentDataList.GetCount() == 1; }, 10000));
    dialog->StopSimulation();
    EXPECT_FALSE(dialog->PortOpen());
    EXPECT_EQ(ControlStates(*dialog), kIdle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->RunningWorkers() == 0; }, 10000));
    EXPECT_EQ(Controls(dialog).currentDataList.GetCount(), 1);
    EXPECT_EQ(Controls(dialog).categoryList.GetSelItems(), (std::vector<int>{0}));
    EXPECT_EQ(dialog->KeptRuns(), 1u);  // joined at the next Start
    pty_.ReadAvailable();
    dialog->StartSimulation();
    EXPECT_EQ(dialog->KeptRuns(), 1u);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Controls(dialog).currentDataList.GetCount() == 1; }, 10000));
    EXPECT_EQ(pty_.ReadUntil("\n"), "$GPS,1\n");  // the port opens again for the new run
}

TEST_F(SimulationTest, WorkerMessageIsShownByTheDialogWithExclamation) {
    AddRawFile("GPS_1.raw", "");
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->StartSimulation();
    const MessageBoxRequest expected{"Sondrel", "ERROR! File GPS_1.raw is empty!",
                                     MessageButtons::Ok, MessageIcon::Exclamation, true};
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto shown = DialogBoxes();
            return !shown.empty() && shown.back() == expected;
        },
        10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->RunningWorkers() == 0; }, 10000));
}

TEST_F(SimulationTest, EnterRunsStartAndEscapeRunsExit) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    dialog->setWindowState(Qt::WindowNoState);
    dialog->show();
    Controls(dialog).overridePollCheck.Widget()->click();
    for (QWidget* focus : {static_cast<QWidget*>(Controls(dialog).pollIntervalEdit.Widget()),
                           static_cast<QWidget*>(Controls(dialog).categoryList.Widget())}) {
        boxes_->Clear();
        QTest::keyClick(focus, Qt::Key_Return);
        const auto shown = DialogBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, kSelectTimeStampText);
        EXPECT_TRUE(dialog->isVisible());
    }
    Select(*dialog, {"GPS"}, "1");
    Controls(dialog).pollIntervalEdit.SetText("60");
    QTest::keyClick(Controls(dialog).pollIntervalEdit.Widget(), Qt::Key_Enter);
    EXPECT_EQ(dialog->RunningWorkers(), 1);

    QTest::keyClick(Controls(dialog).timeStampList.Widget(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->Exiting());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_EQ(dialog->IndexedFiles(), 0u);
    EXPECT_FALSE(dialog->PortOpen());
}

// Each step leaves the keyboard focus where Enter means Start: never on a push button it did not
// reach by Tab. Enter then starts an idle dialog and does nothing to a run.
TEST_F(SimulationTest, FocusNeverLandsOnAButtonByItselfSoEnterCannotEndARun) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->setWindowState(Qt::WindowNoState);
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QPushButton* start = Controls(dialog).startButton;
    QPushButton* stop = Controls(dialog).stopButton;
    QPushButton* save = Controls(dialog).saveButton;
    const auto click = [](QPushButton* button) {
        return [button] { QTest::mouseClick(button, Qt::LeftButton); };  // a click focuses it
    };
    const auto enter = [&] { QTest::keyClick(dialog->focusWidget(), Qt::Key_Return); };
    const auto tabToAndEnter = [&](QPushButton* button) {
        return [button] {
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Return);
        };
    };
    const auto cancelPollQuestion = [&] {
        Controls(dialog).overridePollCheck.Widget()->click();
        Controls(dialog).pollIntervalEdit.SetText("0");
        boxes_->QueueAnswer(IDCANCEL);
        QTest::mouseClick(start, Qt::LeftButton);
        Controls(dialog).overridePollCheck.Widget()->click();
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool playing;  // afterwards
    };
    const std::vector<Step> steps = {
        {"first Start clicked", click(start), true},
        {"Enter after Start", enter, true},
        {"Stop clicked", click(stop), false},
        {"Enter after Stop", enter, true},
        {"Enter again", enter, true},
        {"Stop by Tab and Enter", tabToAndEnter(stop), false},
        {"Enter starts", enter, true},
        {"Stop clicked again", click(stop), false},
        {"Cancel in the poll question", cancelPollQuestion, false},
        {"Enter after the question", enter, true},
        {"Stop before saving", click(stop), false},
        {"Save Selections", click(save), false},
        // Saving deselects the categories: Enter runs Start, which asks for one.
        {"Enter after saving", enter, false},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(dialog->PortOpen(), step.playing) << step.what;
        EXPECT_FALSE(dialog->Exiting()) << step.what;
        EXPECT_TRUE(dialog->isVisible()) << step.what;
        QWidget* focus = dialog->focusWidget();
        ASSERT_NE(focus, nullptr) << step.what;
        EXPECT_EQ(qobject_cast<QPushButton*>(focus), nullptr)
            << step.what << ": " << focus->objectName().toStdString();
    }
    EXPECT_EQ(DialogBoxes().back().text, kSelectRawFileText);
    EXPECT_TRUE(Controls(dialog).lineStatus->text().startsWith(
        QString::fromStdString("Selections saved to " + root_.Root())))
        << Controls(dialog).lineStatus->text().toStdString();
    // Exit reached by Tab still exits.
    tabToAndEnter(Controls(dialog).exitButton)();
    EXPECT_TRUE(dialog->Exiting());
}

// The status line tells the latest thing: where a save went, until a later Save is refused or
// the run is stopped.
TEST_F(SimulationTest, TheStatusLineDropsWhatALaterSaveOrStopMadeStale) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    const auto status = [&] { return Controls(dialog).lineStatus->text().toStdString(); };
    const std::string saved = "Selections saved to " + root_.Root();

    Select(*dialog, {"GPS"}, "1");
    dialog->SaveSelections();
    EXPECT_EQ(status().rfind(saved, 0), 0U) << status();
    dialog->SaveSelections();  // refused: the save before deselected every category
    EXPECT_EQ(DialogBoxes().back().text, kSelectRawFileText);
    EXPECT_EQ(status(), "");

    // Saved while a run plays, then stopped.
    Select(*dialog, {"GPS"}, "1");
    dialog->StartSimulation();
    ASSERT_TRUE(dialog->PortOpen());
    Select(*dialog, {"GPS"}, "1");
    dialog->SaveSelections();
    EXPECT_EQ(status().rfind(saved, 0), 0U) << status();
    dialog->StopSimulation();
    EXPECT_EQ(status(), "");
}

TEST_F(SimulationTest, CloseBoxRunsExit) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    dialog->setWindowState(Qt::WindowNoState);
    dialog->show();
    Select(*dialog, {"GPS"}, "1");
    dialog->StartSimulation();
    EXPECT_TRUE(dialog->close());
    EXPECT_TRUE(dialog->Exiting());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_EQ(dialog->IndexedFiles(), 0u);
}

}  // namespace
}  // namespace sondrel::test
