// Save Selections and the replay of a launch argument.
//
// A saved selection is a one-line batch file that starts Sondrel with the selection as its
// launch argument (session/launch_line.h); started that way, the dialog selects the same items
// and presses Start itself, so a rig can start a simulation with nobody at the keyboard. The
// format and the parse are plain functions (session/launch_*.h); here they meet the controls. Items are
// selected through the control wrappers, which run none of the dialog's handlers.
#include <QComboBox>
#include <QSignalBlocker>
#include <cerrno>
#include <cstdint>

#include "app/main_dialog.h"
#include "session/batch_file.h"
#include "session/launch_argument.h"
#include "session/launch_line.h"
#include "session/message_texts.h"
#include "session/selection_check.h"

namespace sondrel {

namespace {

// A save needs a port item: the port names the batch file, and a replay can only select an
// item of the list.
const std::string kSelectPortToSave =
    "You must select a serial port from the list.\r\nClick OK to continue.";

}  // namespace

void CSondrelDlg::OnSaveSelections() {
    if (!m_session) return;
    if (const auto problem = SelectionProblem(m_strTimeStamp, m_lstCategory.GetSelCount())) {
        DialogMessageBox(*problem);
        return;
    }
    const int portIndex = m_cboPort.GetCurSel();
    if (portIndex < 0) {
        DialogMessageBox(kSelectPortToSave);
        return;
    }

    batch::LaunchSelection selection;
    selection.port = m_cboPort.GetLBText(portIndex);
    const std::optional<std::string>& dataRoot = m_session->Settings().dataRoot;
    const std::string executableDirectory =
        batch::LaunchExecutableDirectory(m_session->Settings().executableDirectory);
    const std::string path = batch::BatchFilePath(dataRoot.value_or(""), selection.port);
    selection.pollInterval =
        batch::SavedPollInterval(m_chkOverridePoll.GetCheck() != 0, m_edtPollInterval.GetInt());
    selection.timeStamp = m_strTimeStamp;
    // Every category written is deselected before the file is written, so the list is empty
    // afterwards whether or not the file could be written.
    for (const int index : m_lstCategory.GetSelItems()) {
        selection.categories.push_back(m_lstCategory.GetText(index));
        m_lstCategory.SetSel(index, false);
    }

    // Without a data root the path would be relative to wherever the program was started; it
    // is reported instead of written there.
    const auto error =
        dataRoot
            ? batch::WriteBatchFile(path, batch::FormatBatchLine(executableDirectory, selection))
            : std::optional(batch::BatchFileError{ENOENT, batch::BatchFileErrorText(path, ENOENT)});
    if (error) DialogMessageBox(error->text, MessageButtons::Ok, MessageIcon::Stop);
}

bool CSondrelDlg::ProcessBatchCommandLine() {
    const std::optional<std::string> launch = batch::FindLaunchArgument(m_launchArguments);
    if (!launch) return true;

    const std::optional<batch::LaunchArgument> argument = batch::ParseLaunchArgument(*launch);
    if (!argument) {
        DialogMessageBox(g_strNoSerialPortSetting);
        return false;
    }

    if (argument->pollInterval != 0) {
        if (m_session) m_session->SetPollInterval(argument->pollInterval);
        m_edtPollInterval.SetUnsigned(static_cast<std::uint32_t>(argument->pollInterval));
        m_chkOverridePoll.SetCheck(1);
    }

    // Port n is item n - 1. A number outside the list leaves no item selected; the port text
    // then stands in the combo's field, so Start reports it as a port it cannot open.
    const int portIndex = argument->portNumber > 0 ? argument->portNumber - 1 : -1;
    m_cboPort.SetCurSel(portIndex);
    m_cboPort.SetTopIndex(portIndex);
    if (m_cboPort.GetCurSel() < 0 && m_cboPort.Widget()->isEditable()) {
        const QSignalBlocker quiet(m_cboPort.Widget());
        m_cboPort.Widget()->setEditText(QString::fromUtf8(argument->portText));
    }

    bool first = true;
    for (const batch::LaunchFile& file : argument->files) {
        const int category = m_lstCategory.FindString(0, file.category);
        if (category < 0) {
            DialogMessageBox("Cannot find the category name:" + file.category + ".");
            return false;
        }
        m_lstCategory.SetSel(category, true);

        if (first) {
            first = false;
            m_strTimeStamp = file.timeStamp;
            const int stamp = m_lstTimeStamp.FindString(0, file.timeStamp);
            if (stamp < 0) {
                DialogMessageBox("The timestamp (" + file.timeStamp +
                                 ") does not exist on the list.");
                return false;
            }
            m_lstTimeStamp.SetCurSel(stamp);
        }
    }

    OnOK();
    return true;
}

}  // namespace sondrel
