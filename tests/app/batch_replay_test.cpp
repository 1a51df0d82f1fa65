// The replay of a launch argument on the real dialog: what it selects, what it sets, which boxes
// it shows, and whether start-up may go on.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>

#include "engine/playback_clock.h"
#include "session/catalogue.h"
#include "session/message_texts.h"
#include "session/playback_plan.h"
#include "session/playback_switches.h"
#include "tests/app/batch_dialog_fixture.h"
#include "tests/app/dialog_controls.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

const std::string kPortMessage =
    "Cannot find the serial port setting.  Please check the batch file format.";
const std::string kTooMany =
    "You may select up to 5 RAW files for simulation.\r\nClick OK to continue.";
const std::string kNoTimeStamp =
    "You must select one timestamp from list for simulation.\r\nClick OK to continue.";
const std::string kInvalidPoll =
    "Invalid Poll Interval Entry.\r\nClick OK to continue with preset poll interval.\r\nClick "
    "Cancel to edit manual poll interval entry.";

struct ReplayCase {
    std::vector<std::string> arguments;
    bool result;
    std::vector<std::string> categories;  // selected afterwards, in list order
    std::string listedTimeStamp;          // the time stamp list's selection ("" none)
    std::string timeStamp;                // the dialog's chosen time stamp
    std::int32_t pollInterval;            // the session's poll interval afterwards
    int check;                            // the override box
    std::string edit;                     // the poll interval edit's text
    int portIndex;                        // the combo's selected item
    std::vector<std::string> boxes;       // the dialog's boxes, in order
    bool started;                         // Start opened the port
    int workers;                          // the workers Start started, one per file of the
                                          // chosen time stamp
};

TEST_F(BatchDialogTest, ReplaysLaunchArguments) {
    const ReplayCase cases[] = {
        // No launch argument: start-up goes on for the operator, nothing changes.
        {{}, true, {}, "", "", 0, 0, "", 0, {}, false, 0},
        {{"-x", "/y"}, true, {}, "", "", 0, 0, "", 0, {}, false, 0},
        // The saved form.
        {{"COM3@,5,GYRO_T0115.raw,DEPTH_T0115.raw,"},
         true,
         {"GYRO", "DEPTH"},
         "T0115",
         "T0115",
         5,
         1,
         "5",
         2,
         {},
         true,
         2},
        // Switches before it and arguments after it are passed over.
        {{"-nologo", "/q", "COM3@,0,GYRO_T0115.raw,", "COM4@,0,"},
         true,
         {"GYRO"},
         "T0115",
         "T0115",
         0,
         0,
         "",
         2,
         {},
         true,
         1},
        // No "@", or "@" first: the port message, and start-up ends.
        {{"GYRO_T0115.raw,"}, false, {}, "", "", 0, 0, "", 0, {kPortMessage}, false, 0},
        {{"@,5,GYRO_T0115.raw,"}, false, {}, "", "", 0, 0, "", 0, {kPortMessage}, false, 0},
        // The character after "@" is dropped whatever it is.
        {{"COM3@15,GYRO_T0115.raw,"}, true, {"GYRO"}, "T0115", "T0115", 5, 1, "5", 2, {}, true, 1},
        // Poll 0 leaves the override box alone: pacing by the recorded times.
        {{"COM3@,0,GYRO_T0116.raw,"}, true, {"GYRO"}, "T0116", "T0116", 0, 0, "", 2, {}, true, 1},
        // The last file name without its "," is not read.
        {{"COM3@,0,GYRO_T0115.raw,DEPTH_T0115.raw"},
         true,
         {"GYRO"},
         "T0115",
         "T0115",
         0,
         0,
         "",
         2,
         {},
         true,
         1},
        // The search from item 0 looks at item 0 last: GPS finds GPS2.
        {{"COM3@,0,GPS_T0115.raw,"}, true, {"GPS2"}, "T0115", "T0115", 0, 0, "", 2, {}, true, 1},
        // A time stamp that is a prefix selects the item found, but the short text is kept: the
        // files are named by the chosen time stamp, never by the list's. No file of the line is
        // there, so nothing starts, with the box that says so (no port opened for nothing);
        // the dialog stays for the operator.
        {{"COM3@,0,GYRO_T01.raw,"},
         true,
         {"GYRO"},
         "T0116",
         "T01",
         0,
         0,
         "",
         2,
         {"COM3@,0,GYRO_T01.raw,: none of its files is among the recordings"},
         false,
         0},
        // Unknown names end start-up after their message.
        {{"COM3@,0,NOPE_T0115.raw,"},
         false,
         {},
         "",
         "",
         0,
         0,
         "",
         2,
         {"Cannot find the category name:NOPE."},
         false,
         0},
        {{"COM3@,0,GYRO_T9.raw,"},
         false,
         {"GYRO"},
         "",
         "T9",
         0,
         0,
         "",
         2,
         {"The timestamp (T9) does not exist on the list."},
         false,
         0},
        {{"COM3@,0,GYRO_T0115.raw,A@B_T0115.raw,"},
         false,
         {"GYRO"},
         "T0115",
         "T0115",
         0,
         0,
         "",
         2,
         {"Cannot find the category name:A@B."},
         false,
         0},
        // No "_", or no "." after it: an empty name, which no item is taken to match.
        {{"COM3@,0,GYRO,"},
         false,
         {},
         "",
         "",
         0,
         0,
         "",
         2,
         {"Cannot find the category name:."},
         false,
         0},
        {{"COM3@,0,GYRO_T0115,"},
         false,
         {"GYRO"},
         "",
         "",
         0,
         0,
         "",
         2,
         {"The timestamp () does not exist on the list."},
         false,
         0},
        // Six files: all selected, then Start refuses with its own message; the dialog stays.
        {{"COM3@,0,GYRO_T2.raw,DEPTH_T2.raw,GPS2_T2.raw,HDG_T2.raw,LOG_T2.raw,WIND_T2.raw,"},
         true,
         {"GPS2", "GYRO", "DEPTH", "HDG", "LOG", "WIND"},
         "T2",
         "T2",
         0,
         0,
         "",
         2,
         {kTooMany},
         false,
         0},
        // No file names: Start reports the missing time stamp.
        {{"COM3@,5,"}, true, {}, "", "", 5, 1, "5", 2, {kNoTimeStamp}, false, 0},
        // A port outside the list: no item, and Start names the port it cannot open.
        {{"COM99@,0,GYRO_T0115.raw,"},
         true,
         {"GYRO"},
         "T0115",
         "T0115",
         0,
         0,
         "",
         -1,
         {"Error open the serial port.COM99"},
         false,
         0},
        {{"C@,0,GYRO_T0115.raw,"},
         true,
         {"GYRO"},
         "T0115",
         "T0115",
         0,
         0,
         "",
         -1,
         {"Error open the serial port.C"},
         false,
         0},
        // A negative poll is no interval: shown as written, asked about, and the default
        // answer goes on with pacing by the recorded times.
        {{"COM3@,-4,GYRO_T0115.raw,"},
         true,
         {"GYRO"},
         "T0115",
         "T0115",
         0,
         1,
         "-4",
         2,
         {kInvalidPoll},
         true,
         1},
        // Blanks stay inside the one argument the shell passes.
        {{"COM3@,0,SEA STATE_T0115.raw,$(x)_T0115.raw,"},
         true,
         {"SEA STATE", "$(x)"},
         "T0115",
         "T0115",
         0,
         0,
         "",
         2,
         {},
         true,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        boxes_->Clear();
        auto dialog = MakeDialog(c.arguments);
        const bool readOnly = Controls(dialog).pollIntervalEdit.IsReadOnly();

        EXPECT_EQ(dialog->ReplayLaunchArgument(), c.result);
        EXPECT_EQ(SelectedCategories(*dialog), c.categories);
        EXPECT_EQ(SelectedTimeStamp(*dialog), c.listedTimeStamp);
        EXPECT_EQ(Controls(dialog).chosenTimeStamp, c.timeStamp);
        EXPECT_EQ(dialog->Session().PollInterval(), c.pollInterval);
        EXPECT_EQ(Controls(dialog).overridePollCheck.GetCheck(), c.check);
        EXPECT_EQ(Controls(dialog).pollIntervalEdit.GetText(), c.edit);
        EXPECT_EQ(Controls(dialog).portCombo.GetCurSel(), c.portIndex);
        EXPECT_EQ(DialogBoxes(), c.boxes);
        EXPECT_EQ(dialog->PortOpen(), c.started);
        EXPECT_EQ(dialog->RunningWorkers(), c.workers);
        // Without Start running, the edit keeps its read-only state.
        if (!c.started && c.boxes.empty()) {
            EXPECT_EQ(Controls(dialog).pollIntervalEdit.IsReadOnly(), readOnly);
        }
    }
}

TEST_F(BatchDialogTest, ReplayKeepsTheEditWritableWhenItWas) {
    auto dialog = MakeDialog({"COM3@,7,"});
    Controls(dialog).pollIntervalEdit.SetReadOnly(false);
    EXPECT_TRUE(dialog->ReplayLaunchArgument());
    EXPECT_EQ(dialog->Session().PollInterval(), 7);
    EXPECT_EQ(Controls(dialog).overridePollCheck.GetCheck(), 1);
    EXPECT_FALSE(Controls(dialog).pollIntervalEdit.IsReadOnly());
    EXPECT_EQ(DialogBoxes(), std::vector<std::string>{kNoTimeStamp});
}

TEST_F(BatchDialogTest, ReplayedStartPlaysTheFilesToThePort) {
    auto dialog = MakeDialog({"COM3@,0,GYRO_T0116.raw,"});
    ASSERT_TRUE(dialog->ReplayLaunchArgument());
    ASSERT_TRUE(dialog->PortOpen());
    // The workers hand each payload to the user-interface thread, so it must be running.
    std::string expected;
    for (const auto& payload : Payloads("GYRO", "T0116")) expected += payload;
    std::string received;
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        received += com3_.ReadAvailable();
        return received.size() >= expected.size();
    }));
    EXPECT_EQ(received.substr(0, expected.size()), expected);
}

// A port beyond the list stands in the port box as if typed, and Start takes it there: a line
// written by hand for COM61 plays where SONDREL_COM61 leads, and the arrow says so.
TEST_F(BatchDialogTest, ReplayedPortBeyondTheListPlaysWhereItsSettingLeads) {
    PseudoTerminal com61;
    SetEnv("SONDREL_COM61", com61.SlavePath());
    auto dialog = MakeDialog({"COM61@,0,GYRO_T0116.raw,"});
    ASSERT_TRUE(dialog->ReplayLaunchArgument());
    EXPECT_EQ(Controls(dialog).portCombo.GetCurSel(), -1);
    EXPECT_EQ(Controls(dialog).portTarget->text().toStdString(), "\u2192 " + com61.SlavePath());
    ASSERT_TRUE(dialog->PortOpen());
    const std::string first = Payloads("GYRO", "T0116").front();
    std::string received;
    ASSERT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        received += com61.ReadAvailable();
        return received.size() >= first.size();
    }));
    EXPECT_EQ(received.substr(0, first.size()), first);
}

// The catalogue lists the category of "_T0115.raw" as one empty item; replaying that file
// selects the empty item and nothing else, and Start then plays it.
TEST_F(BatchDialogTest, ReplayedEmptyCategorySelectsTheEmptyItemOnly) {
    root_.Write("SondrelData/_T0115.raw", "01/15/2024 12:00:00.000 $EMPTY,1\n");
    files_.insert_or_assign(static_cast<std::int32_t>(files_.size()), "_T0115.raw");
    auto dialog = MakeDialog({"COM3@,0,_T0115.raw,"});
    Controls(dialog).categoryList.AddString("");

    EXPECT_TRUE(dialog->ReplayLaunchArgument());
    EXPECT_EQ(SelectedCategories(*dialog), std::vector<std::string>{""});
    EXPECT_EQ(Controls(dialog).chosenTimeStamp, "T0115");
    EXPECT_EQ(DialogBoxes(), std::vector<std::string>{});
    EXPECT_TRUE(dialog->PortOpen());
    // The worker hands each payload to the user-interface thread, so it must be running.
    std::string received;
    EXPECT_TRUE(WaitUntil([&] {
        QCoreApplication::processEvents();
        received += com3_.ReadAvailable();
        return received.size() >= 9;
    }));
    EXPECT_EQ(received.substr(0, 9), "$EMPTY,1\n");
}

// The dialog's replay and sondrel-play make one plan of each launch line, by one planner: the
// same feeds at the same poll interval, or the same refusal. Where they must differ, the plan
// says what and the dialog says it its way: a box for a refusal or the poll interval question,
// the status line for a notice the player writes on standard error.
TEST_F(BatchDialogTest, TheReplayPlaysThePlanSondrelPlayMakesOfItsLine) {
    const struct {
        std::string launch;
        std::vector<std::string> boxes;  // the dialog's, besides the player's refusal
    } cases[] = {
        {"COM3@,3,GYRO_T0116.raw,HDG_T0116.raw,", {}},
        // DEPTH_T0115.raw is not there: left out, and said.
        {"COM3@,0,GYRO_T0115.raw,DEPTH_T0115.raw,", {}},
        {"COM3@,-4,GYRO_T0115.raw,", {kInvalidPoll}},
        // None of its files is there.
        {"COM3@,0,DEPTH_T0115.raw,", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launch);
        boxes_->Clear();
        RawFileIndex files;  // the recordings but DEPTH_T0115.raw
        for (const auto& [key, name] : files_) {
            if (name != "DEPTH_T0115.raw") files.emplace(key, name);
        }
        const Catalogue catalogue{kCategories, kTimeStamps, files};
        const PlanRead player =
            PlanLaunch(c.launch, catalogue, DataDirectory(root_.Root()), PlayRequest{});

        auto dialog = MakeDialog({c.launch});
        dialog->Session().SetFiles(files);
        EXPECT_TRUE(dialog->ReplayLaunchArgument());
        const std::string status = Controls(dialog).lineStatus->text().toStdString();
        if (!player.plan) {
            EXPECT_EQ(DialogBoxes(), player.refusals);
            EXPECT_FALSE(dialog->PortOpen());
            continue;
        }
        EXPECT_EQ(DialogBoxes(), c.boxes);
        ASSERT_TRUE(dialog->PortOpen());
        std::vector<std::string> played;
        for (const auto& feed : dialog->Session().RunFeedFiles()) played.push_back(feed.category);
        std::vector<std::string> planned;
        for (const auto& feed : player.plan->feeds) planned.push_back(feed.category);
        EXPECT_EQ(played, planned);
        EXPECT_EQ(dialog->Session().PollInterval(), player.plan->settings.pollSeconds);
        std::string notices;
        for (const auto& notice : player.plan->notices)
            notices += (notices.empty() ? "" : "; ") + notice;
        EXPECT_EQ(status, notices);
    }
}

// The switches before the launch argument are applied before the replay presses Start.
TEST_F(BatchDialogTest, ReplayAppliesThePlaybackSwitchesBeforeItsStart) {
    const std::string launch = "COM3@,0,GYRO_T0116.raw,";
    const double kMax = PlaybackClock::kMaxSpeed;
    const struct {
        std::vector<std::string> arguments;
        double speed;
        std::string speedShown;
        std::string startAtShown;
        std::optional<std::int64_t> startAt;  // the session's, once Start has read the field
        bool started;
    } cases[] = {
        {{launch}, 1.0, "1\u00D7", "", std::nullopt, true},
        {{"--speed=2.5", launch}, 2.5, "2.5\u00D7", "", std::nullopt, true},
        {{"--start-at=10:00:00", "--speed=max", launch}, kMax, "max", "10:00:00", 36000000, true},
        {{"--speed=2", "--speed=0.5", launch}, 0.5, "0.5\u00D7", "", std::nullopt, true},
        {{"--start-at=23:59:59", launch}, 1.0, "1\u00D7", "23:59:59", 86399000, true},
        // Without a launch argument the operator starts: the switches are applied all the same.
        {{"--speed=10", "--start-at=00:00:01"}, 10, "10\u00D7", "00:00:01", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        boxes_->Clear();
        auto dialog = MakeDialog(c.arguments);
        EXPECT_TRUE(dialog->ReplayLaunchArgument());
        EXPECT_EQ(dialog->PlaybackSpeed(), c.speed);
        EXPECT_EQ(dialog->Session().Speed(), c.speed);
        EXPECT_EQ(Controls(dialog).speedCombo->currentText().toStdString(), c.speedShown);
        EXPECT_EQ(Controls(dialog).startAtEdit.GetText(), c.startAtShown);
        EXPECT_EQ(dialog->Session().StartAt(), c.startAt);
        EXPECT_EQ(dialog->PortOpen(), c.started);
        EXPECT_TRUE(DialogBoxes().empty());
    }
}

TEST_F(BatchDialogTest, ASwitchWithABadValueEndsStartUpWithABoxThatNamesIt) {
    const struct {
        std::string argument;
        std::string box;
    } cases[] = {
        {"--speed=0", InvalidSpeedText("0")},
        {"--speed=fast", InvalidSpeedText("fast")},
        {"--speed=101", InvalidSpeedText("101")},
        {"--speed=2x", InvalidSpeedText("2x")},
        {"--speed=", InvalidSpeedText("")},
        {"--start-at=25:00:00", InvalidStartTimeText("25:00:00")},
        {"--start-at=10:00", InvalidStartTimeText("10:00")},
        {"--start-at=", InvalidStartTimeText("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        boxes_->Clear();
        auto dialog = MakeDialog({c.argument, "COM3@,0,GYRO_T0116.raw,"});
        EXPECT_FALSE(dialog->ReplayLaunchArgument());
        EXPECT_EQ(DialogBoxes(), std::vector<std::string>{c.box});
        EXPECT_TRUE(SelectedCategories(*dialog).empty());
        EXPECT_FALSE(dialog->PortOpen());
        EXPECT_EQ(dialog->PlaybackSpeed(), 1.0);
    }
}

}  // namespace
}  // namespace sondrel::test
