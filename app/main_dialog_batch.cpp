// Save Selections and the replay of a launch argument.
//
// A saved selection is a one-line batch file that starts Sondrel with the selection as its
// launch argument (session/launch_line.h); started that way, the dialog selects the same items
// and presses Start itself, so a rig can start a simulation with nobody at the keyboard. A speed
// or start time other than the defaults is saved as a switch before the launch argument
// (session/playback_switches.h) and applied by the replay before it presses Start; a switch with
// a bad value ends start-up after a box that names it, like the replay's other messages. The
// format and the parse are plain functions (session/launch_*.h); here they meet the controls. Items
// are selected through the control wrappers, which run none of the dialog's handlers.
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

// A save needs a port item: the port names the batch file, and a replay can only select an
// item of the list.
const std::string kSelectPortToSave =
    "You must select a serial port from the list.\r\nClick OK to continue.";

}  // namespace

void MainDialog::SaveSelections() {
    if (!session_) return;
    if (const auto problem = SelectionProblem(chosenTimeStamp_, categoryList_.GetSelCount())) {
        DialogMessageBox(*problem);
        return;
    }
    const int portIndex = portCombo_.GetCurSel();
    if (portIndex < 0) {
        DialogMessageBox(kSelectPortToSave);
        return;
    }
    PlaybackSwitches switches;
    if (!ReadStartAt(switches.startAtMs)) return;
    switches.speed = session_->Speed();

    batch::LaunchSelection selection;
    selection.port = portCombo_.GetLBText(portIndex);
    const std::optional<std::string>& dataRoot = session_->Settings().dataRoot;
    const std::string executableDirectory =
        batch::LaunchExecutableDirectory(session_->Settings().executableDirectory);
    const std::string path = batch::BatchFilePath(dataRoot.value_or(""), selection.port);
    selection.pollInterval =
        batch::SavedPollInterval(overridePollCheck_.GetCheck() != 0, pollIntervalEdit_.GetInt());
    selection.timeStamp = chosenTimeStamp_;
    const std::vector<int> chosen = SelectedRowsInCatalogueOrder(categoryList_);
    for (const int index : chosen) selection.categories.push_back(categoryList_.GetText(index));
    if (const auto name = batch::NameTheLineCannotCarry(selection)) {
        DialogMessageBox(batch::NameTheLineCannotCarryText(*name));
        return;
    }
    // Every category written is deselected before the file is written, so the list is empty
    // afterwards whether or not the file could be written.
    for (const int index : chosen) categoryList_.SetSel(index, false);

    // Without a data root the path would be relative to wherever the program was started; it
    // is reported instead of written there.
    const auto error =
        dataRoot
            ? batch::WriteBatchFile(path, batch::FormatBatchLine(executableDirectory, selection,
                                                                 FormatPlaybackSwitches(switches)))
            : std::optional(batch::BatchFileError{ENOENT, batch::BatchFileErrorText(path, ENOENT)});
    if (error) {
        DialogMessageBox(error->text, MessageButtons::Ok, MessageIcon::Stop);
        return;
    }
    // The file's name comes from the port: say which one was written.
    lineStatus_->setText(QString::fromUtf8("Selections saved to " + path));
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

    const std::optional<std::string> launch = batch::FindLaunchArgument(launchArguments_);
    if (!launch) return true;

    const std::optional<batch::LaunchArgument> argument = batch::ParseLaunchArgument(*launch);
    if (!argument) {
        DialogMessageBox(kNoSerialPortSettingText);
        return false;
    }

    // The controls take the argument as the operator would set them, and Start is pressed: the
    // session's look-up chooses the items (session/playback_plan.h).
    if (argument->pollInterval != 0) {
        // In force until a Start reads the ticked box, as the operator's Start would find it.
        if (session_) session_->SetPollInterval(argument->pollInterval);
        pollIntervalEdit_.SetUnsigned(static_cast<std::uint32_t>(argument->pollInterval));
        overridePollCheck_.SetCheck(1);
    }

    // The categories are looked up in the catalogue's order, whatever order the list shows.
    const std::vector<int> categoryRows = RowsInCatalogueOrder(categoryList_);
    const LaunchItems items = ChooseLaunchItems(*argument, ItemTexts(categoryList_, categoryRows),
                                                ItemTexts(timeStampList_));
    // A number outside the list leaves no item selected; the port text then stands in the
    // combo's field, so Start reports it as a port it cannot open.
    portCombo_.SetCurSel(items.portItem);
    ShowPortTarget();
    portCombo_.SetTopIndex(items.portItem);
    if (portCombo_.GetCurSel() < 0 && portCombo_.Widget()->isEditable()) {
        const QSignalBlocker quiet(portCombo_.Widget());
        portCombo_.Widget()->setEditText(QString::fromUtf8(argument->portText));
    }

    for (const int category : items.categoryItems) {
        categoryList_.SetSel(categoryRows[static_cast<std::size_t>(category)], true);
    }
    // The first file's time stamp is the chosen one once its category was found.
    if (!items.categoryItems.empty()) chosenTimeStamp_ = items.timeStamp;
    if (items.timeStampItem >= 0) timeStampList_.SetCurSel(items.timeStampItem);
    if (items.fault != LaunchItems::Fault::kNone) {
        DialogMessageBox(LaunchFaultBoxText(items));
        return false;
    }

    StartSimulation();
    return true;
}

}  // namespace sondrel
