// Save Selections on the real dialog: the checks, the line written, the file, and the round
// trip through a real shell back into a replay.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "engine/playback_clock.h"
#include "session/launch_line.h"
#include "session/playback_switches.h"
#include "tests/app/batch_dialog_fixture.h"
#include "tests/app/dialog_controls.h"
#include "tests/support/argument_recorder.h"

namespace sondrel::test {
namespace {

namespace fs = std::filesystem;

// The trailing slash matters, because the expected lines show "Sondrel" joined straight onto this
// value. The path is only compared as text; the tests that run a saved file set ZYLExe to the
// argument recorder's directory instead.
const std::string kBinDirectory = "/opt/zyl/bin/";

// Adds a view of the data directory on disk, so the tests judge a save by the files it leaves and
// not only by what the dialog reports.
class SaveSelectionsTest : public BatchDialogTest {
  protected:
    // `port` is the text of the port list's item, so "COM3" gives SondrelData/Batch_COM3.bat below
    // the data root.
    fs::path BatchFile(const std::string& port) const {
        return root_.Path() / "SondrelData" / ("Batch_" + port + ".bat");
    }
    // Whatever is not a .raw recording counts, so a stray file under an unexpected name fails a
    // comparison too. The iterator throws when SondrelData does not exist, so a test that removes
    // the directory has to check with fs::exists instead.
    std::vector<fs::path> BatchFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(root_.Path() / "SondrelData")) {
            if (entry.path().extension() != ".raw") found.push_back(entry.path().filename());
        }
        // Directory iteration has no specified order; sorting lets callers compare against a fixed
        // list.
        std::sort(found.begin(), found.end());
        return found;
    }
};

// Each case breaks one rule: no time stamp, no category, and six categories where five are the
// limit. A refusal must leave both the selection and the directory as they were, so the operator
// can correct the choice and save again.
TEST_F(SaveSelectionsTest, RefusesAnIncompleteSelectionAndChangesNothing) {
    const struct {
        std::vector<std::string> categories;
        std::string stamp;
        std::string box;
    } cases[] = {
        {{"GYRO"},
         "",
         "You must select one timestamp from list for simulation.\r\nClick OK to continue."},
        {{},
         "T0115",
         "You must select at least one RAW file for simulation.\r\nClick OK to continue."},
        {{"GPS", "GYRO", "DEPTH", "HDG", "LOG", "WIND"},
         "T0115",
         "You may select up to 5 RAW files for simulation.\r\nClick OK to continue."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        boxes_->Clear();
        auto dialog = MakeDialog();
        Select(*dialog, c.categories, c.stamp);
        dialog->SaveSelections();
        EXPECT_EQ(DialogBoxes(), std::vector<std::string>{c.box});
        // SelectedCategories answers in list order, so the categories of a case must be written in
        // that order for this comparison to hold.
        EXPECT_EQ(SelectedCategories(*dialog), c.categories);
        EXPECT_TRUE(BatchFiles().empty());
    }
}

// The edit counts only when the override box is ticked: "9" is written as 0 unticked and as 9
// ticked. Ticked entries that give no usable interval ("-4", "abc", empty) are written as 0
// without a box. File names follow the list's order, not the order of selection, so DEPTH then
// GYRO is saved as GYRO, DEPTH. A blank in a name puts the whole launch argument in single quotes.
TEST_F(SaveSelectionsTest, WritesTheLineWithThePollIntervalRules) {
    SetEnv("ZYLExe", kBinDirectory);
    const struct {
        // Counted from 0, so 2 is COM3 and 59 is COM60, the last port of the list.
        int portIndex;
        bool ticked;
        std::string edit;
        std::vector<std::string> categories;
        std::string stamp;
        std::string line;
    } cases[] = {
        {2,
         false,
         "9",
         {"GYRO", "DEPTH"},
         "T0115",
         "/opt/zyl/bin/Sondrel COM3@,0,GYRO_T0115.raw,DEPTH_T0115.raw,"},
        {2,
         true,
         "9",
         {"DEPTH", "GYRO"},
         "T0116",
         "/opt/zyl/bin/Sondrel COM3@,9,GYRO_T0116.raw,DEPTH_T0116.raw,"},
        {2, true, "-4", {"GPS"}, "T2", "/opt/zyl/bin/Sondrel COM3@,0,GPS_T2.raw,"},
        {2, true, "abc", {"GPS"}, "T2", "/opt/zyl/bin/Sondrel COM3@,0,GPS_T2.raw,"},
        {2, true, "", {"GPS"}, "T2", "/opt/zyl/bin/Sondrel COM3@,0,GPS_T2.raw,"},
        {59,
         true,
         "3600",
         {"GYRO", "DEPTH", "GPS", "HDG", "WIND"},
         "T2",
         "/opt/zyl/bin/Sondrel "
         "COM60@,3600,GPS_T2.raw,GYRO_T2.raw,DEPTH_T2.raw,HDG_T2.raw,WIND_T2.raw,"},
        {0,
         false,
         "",
         {"SEA STATE"},
         "T0115",
         "/opt/zyl/bin/Sondrel 'COM1@,0,SEA STATE_T0115.raw,'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        boxes_->Clear();
        auto dialog = MakeDialog();
        Controls(dialog).portCombo.SetCurSel(c.portIndex);
        Controls(dialog).overridePollCheck.SetCheck(c.ticked ? 1 : 0);
        Controls(dialog).pollIntervalEdit.SetText(c.edit);
        Select(*dialog, c.categories, c.stamp);
        // The file is named by the item's text, not its index: index 59 leads to Batch_COM60.bat.
        const std::string port = Controls(dialog).portCombo.GetLBText(c.portIndex);

        dialog->SaveSelections();
        EXPECT_TRUE(boxes_->Shown().empty());
        EXPECT_EQ(ReadFile(BatchFile(port)), c.line);
        // Every category written is deselected; everything else stays.
        EXPECT_TRUE(SelectedCategories(*dialog).empty());
        EXPECT_EQ(SelectedTimeStamp(*dialog), c.stamp);
        EXPECT_EQ(Controls(dialog).chosenTimeStamp, c.stamp);
        EXPECT_EQ(Controls(dialog).portCombo.GetCurSel(), c.portIndex);
        EXPECT_EQ(Controls(dialog).overridePollCheck.GetCheck(), c.ticked ? 1 : 0);
        EXPECT_EQ(Controls(dialog).pollIntervalEdit.GetText(), c.edit);
        // The interval goes into the file only. Even the cases that write 9 or 3600 leave the
        // session's own interval at 0.
        EXPECT_EQ(dialog->Session().PollInterval(), 0);
        // Several cases save to COM3, and the "-4", "abc" and empty entries expect the very same
        // line. A file left over from one would let the next pass without having written anything.
        fs::remove(BatchFile(port));
    }
}

// One dialog saves three times. The second save to COM3 must replace the first line, not add to
// it, and the save to COM4 must leave COM3's file alone.
TEST_F(SaveSelectionsTest, ReplacesTheFileOfThePortAndKeepsOnePerPort) {
    SetEnv("ZYLExe", kBinDirectory);
    auto dialog = MakeDialog();
    Controls(dialog).portCombo.SetCurSel(2);
    Select(*dialog, {"GYRO"}, "T0115");
    dialog->SaveSelections();
    Select(*dialog, {"DEPTH"}, "T0116");
    dialog->SaveSelections();
    Controls(dialog).portCombo.SetCurSel(3);
    Select(*dialog, {"GPS"}, "T2");
    dialog->SaveSelections();

    EXPECT_TRUE(boxes_->Shown().empty());
    EXPECT_EQ(BatchFiles(), (std::vector<fs::path>{"Batch_COM3.bat", "Batch_COM4.bat"}));
    EXPECT_EQ(ReadFile(BatchFile("COM3")), "/opt/zyl/bin/Sondrel COM3@,0,DEPTH_T0116.raw,");
    EXPECT_EQ(ReadFile(BatchFile("COM4")), "/opt/zyl/bin/Sondrel COM4@,0,GPS_T2.raw,");
}

// ZYLExe is not set here, so the line falls back on the directory of the running process, which is
// this test program. That depends on the build, so the expected text is computed instead of
// written out.
TEST_F(SaveSelectionsTest, WithoutZylExeStartsTheRunningProgramsOwnDirectory) {
    auto dialog = MakeDialog();
    Controls(dialog).portCombo.SetCurSel(2);
    Select(*dialog, {"GYRO"}, "T0115");
    dialog->SaveSelections();
    const std::string directory = batch::RunningExecutableDirectory();
    // With an empty directory the expected line would shrink to a bare "Sondrel", and the
    // comparison below could pass without proving that a directory was written.
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(ReadFile(BatchFile("COM3")),
              batch::ShellWord(directory + "Sondrel") + " COM3@,0,GYRO_T0115.raw,");
}

// Removing SondrelData makes the write itself fail, after the selection has passed its checks. The
// save must not create the directory to get round that.
TEST_F(SaveSelectionsTest, ReportsAFileThatCannotBeWritten) {
    SetEnv("ZYLExe", kBinDirectory);
    fs::remove_all(root_.Path() / "SondrelData");
    auto dialog = MakeDialog();
    Controls(dialog).portCombo.SetCurSel(2);
    Select(*dialog, {"GYRO", "DEPTH"}, "T0115");
    dialog->SaveSelections();

    const std::string path = root_.Root() + "SondrelData/Batch_COM3.bat";
    const auto shown = boxes_->Shown();
    ASSERT_EQ(shown.size(), 1u);
    // The whole request is compared here, with title, buttons and icon, where most tests look at
    // the text alone.
    EXPECT_EQ(shown[0], (MessageBoxRequest{"Sondrel", path + " contains an incorrect path.",
                                           MessageButtons::Ok, MessageIcon::Stop, true}));
    EXPECT_FALSE(fs::exists(root_.Path() / "SondrelData"));
    // Unlike a refused selection, a failed write still deselects the categories.
    EXPECT_TRUE(SelectedCategories(*dialog).empty());
}

// Without ZYLSHIP the path becomes the relative SondrelData/Batch_COM3.bat. The working directory
// is moved to the fixture's root, where that path leads to an existing directory, so a save that
// merely tried to write would succeed and be noticed.
TEST_F(SaveSelectionsTest, WithoutADataRootWritesNothing) {
    SetEnv("ZYLSHIP", std::nullopt);
    const fs::path before = fs::current_path();
    fs::current_path(root_.Path());
    auto dialog = MakeDialog();
    Controls(dialog).portCombo.SetCurSel(2);
    Select(*dialog, {"GYRO"}, "T0115");
    dialog->SaveSelections();
    // The working directory belongs to the whole process, so it is put back before the checks.
    // Nothing between the two changes may return early, such as a failing ASSERT, or later tests
    // would run in the wrong place.
    fs::current_path(before);

    EXPECT_EQ(DialogBoxes(),
              std::vector<std::string>{"SondrelData/Batch_COM3.bat contains an incorrect path."});
    EXPECT_TRUE(BatchFiles().empty());
}

// No item is picked and no text is typed, so the box asks for a port in general terms; text that
// was typed is quoted back instead, as the next test shows.
TEST_F(SaveSelectionsTest, RefusesTypedPortText) {
    SetEnv("ZYLExe", kBinDirectory);
    auto dialog = MakeDialog();
    Controls(dialog).portCombo.SetCurSel(-1);
    Select(*dialog, {"GYRO"}, "T0115");
    dialog->SaveSelections();
    EXPECT_EQ(DialogBoxes(), std::vector<std::string>{
                                 "You must select a serial port from the list.\r\nClick OK to "
                                 "continue."});
    EXPECT_EQ(SelectedCategories(*dialog), std::vector<std::string>{"GYRO"});
    EXPECT_TRUE(BatchFiles().empty());
}

// A port of the list typed into the box is saved as if picked; a port beyond the list, a path or
// an address cannot be kept by a batch file, and the refusal names it.
TEST_F(SaveSelectionsTest, TypedPortTextSavesWhenItIsAPortOfTheList) {
    SetEnv("ZYLExe", kBinDirectory);
    const struct {
        std::string typed;
        // "com7 " is accepted as COM7, so letter case and a trailing blank do not matter.
        std::string file;  // empty: refused
    } cases[] = {
        {"com7 ", "Batch_COM7.bat"},
        {"COM61", ""},
        {"/dev/ttyUSB0", ""},
        {"udp://127.0.0.1:10110", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes_->Clear();
        auto dialog = MakeDialog();
        QLineEdit* field = Controls(dialog).portCombo.Widget()->lineEdit();
        // Selecting the old text first makes the keystrokes replace it; otherwise they would be
        // added to the port already shown.
        field->selectAll();
        QTest::keyClicks(field, QString::fromStdString(c.typed));
        // Typing picks no item, not even for "com7 ", so the save has to match the text against
        // the list by itself.
        ASSERT_EQ(Controls(dialog).portCombo.GetCurSel(), -1);
        Select(*dialog, {"GYRO"}, "T0115");
        dialog->SaveSelections();
        if (c.file.empty()) {
            EXPECT_EQ(DialogBoxes(),
                      std::vector<std::string>{"'" + c.typed +
                                               "' cannot be saved: a batch file keeps a port of "
                                               "the list (COM1 to COM60).\r\nPick one, and lead "
                                               "it to the line with its SONDREL_COMn setting in "
                                               "ZYL40.CFG."});
            EXPECT_EQ(SelectedCategories(*dialog), std::vector<std::string>{"GYRO"});
            EXPECT_TRUE(BatchFiles().empty());
        } else {
            EXPECT_TRUE(boxes_->Shown().empty());
            EXPECT_EQ(BatchFiles(), std::vector<fs::path>{c.file});
            EXPECT_EQ(ReadFile(root_.Path() / "SondrelData" / c.file),
                      "/opt/zyl/bin/Sondrel COM7@,0,GYRO_T0115.raw,");
            // The refused cases that follow expect an empty BatchFiles(), which this file would
            // spoil.
            fs::remove(root_.Path() / "SondrelData" / c.file);
        }
    }
}

// What is saved and what comes back are kept apart because they can differ: a ticked "-4" returns
// as interval 0, and GPS returns as GPS2.
struct RoundTrip {
    int portIndex;
    bool ticked;
    std::string edit;
    std::vector<std::string> categories;
    std::string stamp;
    std::int32_t pollInterval;          // what the replay sets
    std::vector<std::string> replayed;  // the categories the replay selects
};

TEST_F(SaveSelectionsTest, ASaveRunByTheShellReplaysTheSameSelection) {
    const RoundTrip cases[] = {
        {2, false, "", {"GYRO", "DEPTH"}, "T0115", 0, {"GYRO", "DEPTH"}},
        {2, true, "5", {"GYRO"}, "T0116", 5, {"GYRO"}},
        {2, true, "-4", {"HDG"}, "T2", 0, {"HDG"}},
        {2,
         true,
         "3600",
         {"GPS2", "GYRO", "DEPTH", "HDG", "WIND"},
         "T2",
         3600,
         {"GPS2", "GYRO", "DEPTH", "HDG", "WIND"}},
        {2, false, "", {"SEA STATE", "$(x)"}, "T0115", 0, {"SEA STATE", "$(x)"}},
        // GPS, the first item, is a prefix of GPS2, which the search from item 0 meets first.
        {2, false, "", {"GPS"}, "T0115", 0, {"GPS2"}},
    };
    // The blank in "bin dir/" is deliberate: the shell finds the program only if the save quotes
    // its path.
    const ArgumentRecorder recorder(root_.Root() + "bin dir/");
    SetEnv("ZYLExe", recorder.Directory());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.categories.front());
        boxes_->Clear();
        std::string argument;
        {
            auto saver = MakeDialog();
            Controls(saver).portCombo.SetCurSel(c.portIndex);
            Controls(saver).overridePollCheck.SetCheck(c.ticked ? 1 : 0);
            Controls(saver).pollIntervalEdit.SetText(c.edit);
            Select(*saver, c.categories, c.stamp);
            saver->SaveSelections();
            // The file name is fixed, so every case has to use port index 2.
            ASSERT_EQ(ArgumentRecorder::RunShell(root_.Path(), BatchFile("COM3")), 0);
            // Unquoted, "SEA STATE" would be split in two and "$(x)" run as a command. A count of
            // one shows that the shell passed the launch argument whole.
            ASSERT_EQ(recorder.ArgumentCount(), "1");
            argument = recorder.Argument();
        }
        auto replayer = MakeDialog({argument});
        ASSERT_TRUE(replayer->ReplayLaunchArgument());
        EXPECT_EQ(Controls(replayer).portCombo.GetCurSel(), c.portIndex);
        EXPECT_EQ(replayer->Session().PollInterval(), c.pollInterval);
        // The tick follows the interval in the line, not the saved tick: the "-4" case was saved
        // ticked, but its 0 leaves the replay's box unticked.
        EXPECT_EQ(Controls(replayer).overridePollCheck.GetCheck(), c.pollInterval != 0 ? 1 : 0);
        EXPECT_EQ(SelectedCategories(*replayer), c.replayed);
        EXPECT_EQ(Controls(replayer).chosenTimeStamp, c.stamp);
        EXPECT_EQ(SelectedTimeStamp(*replayer), c.stamp);
        EXPECT_TRUE(boxes_->Shown().empty());
        EXPECT_TRUE(replayer->PortOpen());
    }
}

// A speed or start time other than the defaults goes into the line as a switch before the
// launch argument; the shell passes each as a word of its own, and the replay applies them.
TEST_F(SaveSelectionsTest, SpeedAndStartTimeMakeTheRoundTripAsSwitches) {
    const struct {
        double speed;
        // Blanks around the time are dropped on saving: " 09:30:05 " becomes --start-at=09:30:05.
        std::string startAtEntry;
        std::vector<std::string> switches;
        std::string startAtShown;  // by the replaying dialog
    } cases[] = {
        {1.0, "", {}, ""},
        {2.5, "", {"--speed=2.5"}, ""},
        {PlaybackClock::kMaxSpeed, "10:00:00", {"--speed=max", "--start-at=10:00:00"}, "10:00:00"},
        {1.0, " 09:30:05 ", {"--start-at=09:30:05"}, "09:30:05"},
        {0.1, "", {"--speed=0.1"}, ""},
    };
    const ArgumentRecorder recorder(root_.Root() + "bin dir/");
    SetEnv("ZYLExe", recorder.Directory());
    const std::string launch = "COM3@,0,GYRO_T0115.raw,";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        boxes_->Clear();
        std::vector<std::string> arguments;
        {
            auto saver = MakeDialog();
            Controls(saver).portCombo.SetCurSel(2);
            ASSERT_TRUE(saver->SetPlaybackSpeed(c.speed));
            Controls(saver).startAtEdit.SetText(c.startAtEntry);
            Select(*saver, {"GYRO"}, "T0115");
            saver->SaveSelections();
            std::string line = batch::ShellWord(recorder.Directory() + "Sondrel");
            // Each switch is quoted by itself, so the third case reads '--speed=max'
            // '--start-at=10:00:00' and then the launch argument. With default speed and no start
            // time nothing is added.
            for (const auto& word : c.switches) line += " '" + word + "'";
            EXPECT_EQ(ReadFile(BatchFile("COM3")), line + " " + launch);
            ASSERT_EQ(ArgumentRecorder::RunShell(root_.Path(), BatchFile("COM3")), 0);
            arguments = recorder.Arguments();
        }
        std::vector<std::string> expected = c.switches;
        expected.push_back(launch);
        // The shell has removed the quotes, so the bare switches arrive in the order written, with
        // the launch argument last.
        EXPECT_EQ(arguments, expected);

        auto replayer = MakeDialog(arguments);
        ASSERT_TRUE(replayer->ReplayLaunchArgument());
        // Compared exactly, so the decimal text in the switch must read back as the same double,
        // 0.1 included.
        EXPECT_EQ(replayer->PlaybackSpeed(), c.speed);
        EXPECT_EQ(Controls(replayer).startAtEdit.GetText(), c.startAtShown);
        // The session takes the time from the field when Start runs, so this also shows that the
        // replay started: 09:30:05 is 34205000 milliseconds after midnight.
        EXPECT_EQ(replayer->Session().StartAt(), ParseTimeOfDay(c.startAtShown));
        EXPECT_EQ(SelectedCategories(*replayer), std::vector<std::string>{"GYRO"});
        EXPECT_TRUE(replayer->PortOpen());
        EXPECT_TRUE(boxes_->Shown().empty());
    }
}

// The launch argument separates its file names with ",": a category or time stamp holding one
// would replay as other files, so the save is refused, naming the file, and nothing changes.
TEST_F(SaveSelectionsTest, RefusesANameTheLineCannotCarry) {
    const struct {
        std::vector<std::string> categories;
        std::string stamp;
        // The file name the refusal must quote. In the first case GYRO is fine and only the WIND,2
        // file is named.
        std::string named;
    } cases[] = {
        {{"GYRO", "WIND,2"}, "T0115", "WIND,2_T0115.raw"},
        {{"GYRO"}, "T1,5", "GYRO_T1,5.raw"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        boxes_->Clear();
        auto dialog = MakeDialog();
        // Both names are added by hand so that Select has items to pick. Replayed,
        // "WIND,2_T0115.raw," would be read as the two names "WIND" and "2_T0115.raw".
        Controls(dialog).categoryList.AddString("WIND,2");
        Controls(dialog).timeStampList.AddString("T1,5");
        Controls(dialog).portCombo.SetCurSel(2);
        Select(*dialog, c.categories, c.stamp);
        dialog->SaveSelections();
        EXPECT_EQ(DialogBoxes(),
                  std::vector<std::string>{batch::NameTheLineCannotCarryText(c.named)});
        EXPECT_EQ(SelectedCategories(*dialog), c.categories);
        EXPECT_TRUE(BatchFiles().empty());
    }
}

// Port, category and time stamp are all in order, which leaves "10h" as the only ground for
// refusal. The box has the same text as the one for a bad --start-at switch.
TEST_F(SaveSelectionsTest, RefusesAMalformedStartTimeAndChangesNothing) {
    SetEnv("ZYLExe", kBinDirectory);
    auto dialog = MakeDialog();
    Controls(dialog).portCombo.SetCurSel(2);
    Controls(dialog).startAtEdit.SetText("10h");
    Select(*dialog, {"GYRO"}, "T0115");
    dialog->SaveSelections();
    EXPECT_EQ(DialogBoxes(), std::vector<std::string>{InvalidStartTimeText("10h")});
    EXPECT_EQ(SelectedCategories(*dialog), std::vector<std::string>{"GYRO"});
    EXPECT_TRUE(BatchFiles().empty());
}

}  // namespace
}  // namespace sondrel::test
