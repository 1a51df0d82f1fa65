// Start, Stop, Exit and Overide Poll Time on the real dialog, playing to pseudo-terminals.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "tests/app/dialog_fixture.h"
#include "session/message_texts.h"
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
    static States ControlStates(const CSondrelDlg& dialog) {
        return {dialog.m_btnStart->isEnabled(), dialog.m_btnStop->isEnabled(),
                dialog.m_edtPollInterval.IsReadOnly(),
                dialog.m_chkOverridePoll.Widget()->isEnabled()};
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
        {false, 0, g_strSelectTimeStamp}, {false, 3, g_strSelectTimeStamp},
        {false, 6, g_strSelectTimeStamp}, {true, 0, g_strSelectRawFile},
        {true, 6, g_strTooManyRawFiles},
    };
    for (const auto& c : cases) {
        boxes_->Clear();
        auto dialog = StartDialog();
        const std::vector<std::string> all = {"A", "B", "C", "D", "E", "F"};
        Select(*dialog, {all.begin(), all.begin() + c.categories}, c.timeStamp ? "1" : "");
        dialog->m_lstCurrentData.AddString("kept");
        dialog->OnOK();
        const auto shown = DialogBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], (MessageBoxRequest{"Sondrel", c.message, MessageButtons::Ok,
                                               MessageIcon::None, true}));
        EXPECT_EQ(ControlStates(*dialog), kInitial);
        EXPECT_EQ(dialog->m_lstCurrentData.GetCount(), 1);
        EXPECT_FALSE(dialog->PortOpen());
    }
}

TEST_F(SimulationTest, FiveCategoriesStartFiveWorkersAndRunningStates) {
    for (const char* category : {"A", "B", "C", "D", "E"}) {
        AddRawFile(std::string(category) + "_1.raw", SlowFile(category));
    }
    auto dialog = StartDialog();
    Select(*dialog, {"A", "B", "C", "D", "E"}, "1");
    dialog->m_lstCurrentData.AddString("old");
    dialog->OnOK();
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_EQ(ControlStates(*dialog), kRunning);
    EXPECT_TRUE(dialog->PortOpen());
    EXPECT_EQ(dialog->RunningWorkers(), 5);
    // Each worker's first payload shows in the list and arrives at the port.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->m_lstCurrentData.GetCount() == 5; }, 10000));
    const std::string sent = pty_.ReadExactly(5 * std::string("$A,1\n").size());
    for (const char* payload : {"$A,1\n", "$B,1\n", "$C,1\n", "$D,1\n", "$E,1\n"}) {
        EXPECT_NE(sent.find(payload), std::string::npos) << payload;
    }
    dialog->OnCancel();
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
            dialog->m_chkOverridePoll.Widget()->click();
            dialog->m_edtPollInterval.SetText(entry);
            dialog->m_lstCurrentData.AddString("old");
            boxes_->QueueAnswer(answer);
            dialog->OnOK();
            const auto shown = DialogBoxes();
            ASSERT_EQ(shown.size(), 1u) << entry;
            EXPECT_EQ(shown[0],
                      (MessageBoxRequest{"Sondrel", g_strInvalidPollInterval,
                                         MessageButtons::OkCancel, MessageIcon::None, true}));
            EXPECT_EQ(dialog->Session().PollInterval(), 0);
            EXPECT_EQ(dialog->m_lstCurrentData.GetCount(), 0);
            if (answer == IDOK) {
                EXPECT_EQ(ControlStates(*dialog), kRunning);
                EXPECT_EQ(dialog->RunningWorkers(), 1);
            } else {
                EXPECT_EQ(ControlStates(*dialog), kIdle);
                EXPECT_EQ(dialog->m_chkOverridePoll.GetCheck(), 1);
                EXPECT_EQ(dialog->m_edtPollInterval.GetText(), entry);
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
    dialog->m_edtPollInterval.SetText("10");
    dialog->OnOK();  // not ticked: the entry is not read
    EXPECT_EQ(dialog->Session().PollInterval(), 0);
    dialog->OnStopSimulation();
    dialog->m_chkOverridePoll.Widget()->click();
    dialog->OnOK();
    EXPECT_EQ(dialog->Session().PollInterval(), 10);
    EXPECT_TRUE(DialogBoxes().empty());
    dialog->OnStopSimulation();
    EXPECT_EQ(dialog->Session().PollInterval(), 0);
}

TEST_F(SimulationTest, PortThatCannotBeOpenedIsNamedAndTheControlsStayRunning) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->m_cboPort.SetCurSel(59);
    dialog->OnOK();
    auto shown = DialogBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Error open the serial port.COM60");
    EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(ControlStates(*dialog), kRunning);
    EXPECT_FALSE(dialog->PortOpen());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    dialog->OnStopSimulation();
    EXPECT_EQ(ControlStates(*dialog), kIdle);
}

TEST_F(SimulationTest, TypedPortTextFailsLikeAPortThatCannotBeOpened) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->setWindowState(Qt::WindowNoState);
    dialog->show();
    QLineEdit* field = dialog->m_cboPort.Widget()->lineEdit();
    field->selectAll();
    QTest::keyClicks(field, "COM1 ");
    dialog->OnOK();
    const auto shown = DialogBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Error open the serial port.COM1 ");
    EXPECT_FALSE(dialog->PortOpen());
}

TEST_F(SimulationTest, FileMatchIgnoresCaseAndCategoriesWithoutFileAreSkipped) {
    AddRawFile("gps_2.raw", SlowFile("gps2"));
    AddRawFile("GPS_1.RAW", SlowFile("GPS1"));
    AddRawFile("DEPTH_3.raw", SlowFile("DEPTH3"));
    auto dialog = StartDialog();
    // The directory's order decides which of the two spellings is listed; the time stamp chosen
    // is that of the file written in the other one.
    ASSERT_EQ(dialog->m_lstCategory.GetCount(), 2);
    const int gpsItem = dialog->m_lstCategory.GetText(0) == "DEPTH" ? 1 : 0;
    const std::string listed = dialog->m_lstCategory.GetText(gpsItem);
    ASSERT_TRUE(listed == "gps" || listed == "GPS") << listed;
    const bool lowerListed = listed == "gps";
    const std::string timeStamp = lowerListed ? "1" : "2";
    const std::string payload = lowerListed ? "$GPS1,1\n" : "$gps2,1\n";
    Select(*dialog, {listed, "DEPTH"}, timeStamp);  // no DEPTH file with either time stamp
    dialog->OnOK();
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_EQ(dialog->RunningWorkers(), 1);
    // The list shows each payload sent, without its line end; the wire carries it whole.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_lstCurrentData.GetCount() == 1; }, 10000));
    EXPECT_EQ(dialog->m_lstCurrentData.GetText(0), payload.substr(0, payload.size() - 1));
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
    dialog->OnOK();
    const std::string wire = pty_.ReadUntil("$R,29\n");
    EXPECT_NE(wire.find("$R,0\n$R,1\n"), std::string::npos) << wire;
    EXPECT_NE(wire.find("$R,29\n"), std::string::npos) << wire;
    EXPECT_EQ(dialog->m_lstCurrentData.GetCount(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_lstCurrentData.GetCount() == 14; }, 10000));
    EXPECT_EQ(dialog->m_lstCurrentData.GetText(13), "$R,29");
}

TEST_F(SimulationTest, WorkerThreadsThatCannotBeCreatedAreSkippedWithoutReport) {
    AddRawFile("A_1.raw", SlowFile("A"));
    AddRawFile("B_1.raw", SlowFile("B"));
    auto dialog = StartDialog();
    Select(*dialog, {"A", "B"}, "1");
    {
        ThreadsCannotStart noThreads;
        dialog->OnOK();
    }
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_TRUE(dialog->PortOpen());
    EXPECT_EQ(ControlStates(*dialog), kRunning);
    // Nothing is left behind: the next Start plays both.
    dialog->OnStopSimulation();
    dialog->OnOK();
    EXPECT_EQ(dialog->RunningWorkers(), 2);
    EXPECT_TRUE(DialogBoxes().empty());
}

TEST_F(SimulationTest, NoFileForAnyCategoryKeepsThePortOpenWithNoWorker) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    AddRawFile("DEPTH_2.raw", SlowFile("DEPTH"));
    auto dialog = StartDialog();
    Select(*dialog, {"DEPTH"}, "1");
    dialog->OnOK();
    EXPECT_TRUE(DialogBoxes().empty());
    EXPECT_TRUE(dialog->PortOpen());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_EQ(ControlStates(*dialog), kRunning);
}

TEST_F(SimulationTest, StopBeforeAnyStartAndTheOverrideBox) {
    auto dialog = StartDialog();
    dialog->Session().SetPollInterval(7);
    dialog->OnStopSimulation();
    EXPECT_EQ(ControlStates(*dialog), kIdle);
    EXPECT_EQ(dialog->Session().PollInterval(), 0);
    EXPECT_EQ(dialog->m_chkOverridePoll.GetCheck(), 0);
    // Ticking makes the entry writable, unticking read-only again; the text stays.
    dialog->m_edtPollInterval.SetText("3");
    dialog->m_chkOverridePoll.Widget()->click();
    EXPECT_FALSE(dialog->m_edtPollInterval.IsReadOnly());
    dialog->m_chkOverridePoll.Widget()->click();
    EXPECT_TRUE(dialog->m_edtPollInterval.IsReadOnly());
    EXPECT_EQ(dialog->m_edtPollInterval.GetText(), "3");
}

TEST_F(SimulationTest, StopEndsTheWorkersAndKeepsTheListAndSelections) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->OnOK();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_lstCurrentData.GetCount() == 1; }, 10000));
    dialog->OnStopSimulation();
    EXPECT_FALSE(dialog->PortOpen());
    EXPECT_EQ(ControlStates(*dialog), kIdle);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->RunningWorkers() == 0; }, 10000));
    EXPECT_EQ(dialog->m_lstCurrentData.GetCount(), 1);
    EXPECT_EQ(dialog->m_lstCategory.GetSelItems(), (std::vector<int>{0}));
    EXPECT_EQ(dialog->KeptRuns(), 1u);  // joined at the next Start
    pty_.ReadAvailable();
    dialog->OnOK();
    EXPECT_EQ(dialog->KeptRuns(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->m_lstCurrentData.GetCount() == 1; }, 10000));
    EXPECT_EQ(pty_.ReadUntil("\n"), "$GPS,1\n");  // the port opens again for the new run
}

TEST_F(SimulationTest, WorkerMessageIsShownByTheDialogWithExclamation) {
    AddRawFile("GPS_1.raw", "");
    auto dialog = StartDialog();
    Select(*dialog, {"GPS"}, "1");
    dialog->OnOK();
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
    dialog->m_chkOverridePoll.Widget()->click();
    for (QWidget* focus : {static_cast<QWidget*>(dialog->m_edtPollInterval.Widget()),
                           static_cast<QWidget*>(dialog->m_lstCategory.Widget())}) {
        boxes_->Clear();
        QTest::keyClick(focus, Qt::Key_Return);
        const auto shown = DialogBoxes();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, g_strSelectTimeStamp);
        EXPECT_TRUE(dialog->isVisible());
    }
    Select(*dialog, {"GPS"}, "1");
    dialog->m_edtPollInterval.SetText("60");
    QTest::keyClick(dialog->m_edtPollInterval.Widget(), Qt::Key_Enter);
    EXPECT_EQ(dialog->RunningWorkers(), 1);

    QTest::keyClick(dialog->m_lstTimeStamp.Widget(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->Exiting());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_EQ(dialog->IndexedFiles(), 0u);
    EXPECT_FALSE(dialog->PortOpen());
}

TEST_F(SimulationTest, CloseBoxRunsExit) {
    AddRawFile("GPS_1.raw", SlowFile("GPS"));
    auto dialog = StartDialog();
    dialog->setWindowState(Qt::WindowNoState);
    dialog->show();
    Select(*dialog, {"GPS"}, "1");
    dialog->OnOK();
    EXPECT_TRUE(dialog->close());
    EXPECT_TRUE(dialog->Exiting());
    EXPECT_EQ(dialog->RunningWorkers(), 0);
    EXPECT_EQ(dialog->IndexedFiles(), 0u);
}

}  // namespace
}  // namespace sondrel::test
