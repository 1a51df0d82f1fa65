// Save Selections and the replay of a launch argument.
//
// A saved selection is a one-line batch file that starts Sondrel with the selection as its
// launch argument (session/launch_line.h); started that way, the dialog makes the argument's plan
// with the launch planner sondrel-play uses (session/playback_plan.h), shows it in the controls
// and starts it, so a rig can start a simulation with nobody at the keyboard and the dialog and
// the player agree on every line. A speed or start time other than the defaults, re-timing and a
// sentence filter are saved as switches before the launch argument (session/playback_switches.h)
// and applied by the replay to the controls and the plan; a switch with a bad value, or --only
// with --drop, ends start-up after a box that names it, like the replay's other messages. Where
// the player writes a line, the dialog shows the classic box; the plan's notices (a file of the
// time stamp that is missing, left out) go to the status line. Items are selected through the
// control wrappers, which run none of the dialog's handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <cerrno>
#include <cstdint>

#include "app/category_list.h"
#include "app/main_dialog.h"
#include "session/batch_file.h"
#include "session/launch_argument.h"
#include "session/launch_line.h"
#include "session/message_texts.h"
#include "session/playback_plan.h"
#include "session/playback_switches.h"
#include "session/selection_check.h"
#include "session/typed_port.h"

namespace sondrel {

namespace {

std::vector<std::string> ItemTexts(const ListBox& list) {
    std::vector<std::string> texts;
    for (int index = 0; index < list.GetCount(); ++index) texts.push_back(list.GetText(index));
    return texts;
}

std::vector<std::string> ItemTexts(const ListBox& list, const std::vector<int>& rows) {
    std::vector<std::string> texts;
    for (const int row : rows) texts.push_back(list.GetText(row));
    return texts;
}

}  // namespace

void MainDialog::SaveSelections() {
    if (!session_) return;
    ClearOwnStatus();  // an earlier save's news is stale, whatever this one does
    // The line is the plan's: its checks and their boxes, its port, poll interval and switches
    // (session/playback_plan.h).
    const SaveRead save = PlanSave(CurrentSelection(), session_->Speed());
    if (!save.launch) {
        DialogMessageBox(save.refusal);
        return;
    }
    const batch::LaunchSelection& selection = *save.launch;
    const std::optional<std::string>& dataRoot = session_->Settings().dataRoot;
    const std::string executableDirectory =
        batch::LaunchExecutableDirectory(session_->Settings().executableDirectory);
    const std::string path = batch::BatchFilePath(dataRoot.value_or(""), selection.port);
    const std::vector<int> chosen = SelectedRowsInCatalogueOrder(categoryList_);
    // Every category written is deselected before the file is written, so the list is empty
    // afterwards whether or not the file could be written.
    for (const int index : chosen) categoryList_.SetSel(index, false);

    // Without a data root the path would be relative to wherever the program was started; it
    // is reported instead of written there.
    const auto error =
        dataRoot
            ? batch::WriteBatchFile(path,
                                    batch::FormatBatchLine(executableDirectory, selection,
                                                           FormatPlaybackSwitches(save.switches)))
            : std::optional(batch::BatchFileError{ENOENT, batch::BatchFileErrorText(path, ENOENT)});
    if (error) {
        DialogMessageBox(error->text, MessageButtons::Ok, MessageIcon::Stop);
        return;
    }
    // The file's name comes from the port: say which one was written.
    ShowStatus("Selections saved to " + path);
    KeepFocusOffButtons();
}

bool MainDialog::ReplayLaunchArgument() {
    const SwitchesRead read = ReadPlaybackSwitches(launchArguments_);
    if (!read.error.empty()) {
        DialogMessageBox(read.error);
        return false;
    }
    SetPlaybackSpeed(read.switches.speed);
    if (read.switches.startAtMs) startAtEdit_.SetText(FormatTimeOfDay(*read.switches.startAtMs));
    // A line without --retime, --only or --drop leaves the controls as they are: every record
    // plays as recorded.
    if (read.switches.nmea != nmea::NmeaOptions{}) nmea_.Show(read.switches.nmea);

    const std::optional<std::string> launch = batch::FindLaunchArgument(launchArguments_);
    if (!launch || !session_) return true;

    // The plan is made by the launch planner sondrel-play uses, among the lists the operator
    // sees (the categories in the catalogue's order, whatever order the list shows) and the
    // session's file index; a port outside the list is taken as the port box takes typed text.
    const std::vector<int> categoryRows = RowsInCatalogueOrder(categoryList_);
    PlayRequest request;
    request.settings = read.switches;
    request.settings.speed = session_->Speed();
    request.portAsTyped = true;
    const std::optional<std::string>& dataRoot = session_->Settings().dataRoot;
    const PlanRead plan =
        PlanLaunch(*launch, ItemTexts(categoryList_, categoryRows), ItemTexts(timeStampList_),
                   session_->Files(), DataDirectory(dataRoot.value_or("")), request);
    if (!plan.launchItems) {
        DialogMessageBox(kNoSerialPortSettingText);
        return false;
    }
    const std::optional<batch::LaunchArgument> argument = batch::ParseLaunchArgument(*launch);
    ShowLaunch(*argument, *plan.launchItems, categoryRows);
    if (plan.launchItems->fault != LaunchItems::Fault::kNone) {
        DialogMessageBox(LaunchFaultBoxText(*plan.launchItems));
        return false;
    }
    if (!plan.plan) {
        // Refused as Start refuses (the selection check's box), or for want of any file: the
        // dialog stays for the operator.
        DialogMessageBox(plan.box.empty() ? plan.refusals.front() : plan.box);
        return true;
    }
    if (!exiting_) StartPlan(*plan.plan, argument->portText);
    return true;
}

void MainDialog::ShowLaunch(const batch::LaunchArgument& argument, const LaunchItems& items,
                            const std::vector<int>& categoryRows) {
    // The poll interval as written, ticked as the operator would tick it; in force until a
    // Start reads the box (none for a negative one, which Start asks about).
    if (argument.pollInterval != 0) {
        session_->SetPollInterval(ReadPollEntry(argument.pollInterval).seconds);
        pollIntervalEdit_.SetText(std::to_string(argument.pollInterval));
        overridePollCheck_.SetCheck(1);
    }
    // A number outside the list leaves no item selected; the port text then stands in the
    // combo's field as if typed, as the plan takes it (session/typed_port.h).
    portCombo_.SetCurSel(items.portItem);
    portCombo_.SetTopIndex(items.portItem);
    if (portCombo_.GetCurSel() < 0 && portCombo_.Widget()->isEditable()) {
        const QSignalBlocker quiet(portCombo_.Widget());
        portCombo_.Widget()->setEditText(QString::fromUtf8(argument.portText));
    }
    ShowPortTarget();

    for (const int category : items.categoryItems) {
        categoryList_.SetSel(categoryRows[static_cast<std::size_t>(category)], true);
    }
    // The first file's time stamp is the chosen one once its category was found.
    if (!items.categoryItems.empty()) chosenTimeStamp_ = items.timeStamp;
    if (items.timeStampItem >= 0) timeStampList_.SetCurSel(items.timeStampItem);
}

}  // namespace sondrel
