// Start, Stop, Exit and Overide Poll Time.
//
// The playback session does the work (session/playback_session.h); here the controls become a
// selection, the session's results become the dialog's messages, and the controls show whether
// a simulation runs.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "app/main_dialog.h"
#include "session/message_texts.h"
#include "session/selection_check.h"

namespace sondrel {

void CSondrelDlg::OnOK() {
    if (m_bExiting || !m_session) return;
    const int selectedCount = m_lstCategory.GetSelCount();
    if (const auto problem = SelectionProblem(m_strTimeStamp, selectedCount)) {
        DialogMessageBox(*problem);
        return;
    }

    EnterRunningState();

    if (m_chkOverridePoll.GetCheck() == 1) {
        // A negative entry counts as none, so the operator is asked like for an empty one.
        m_session->SetPollInterval(std::max(0, m_edtPollInterval.GetInt()));
        if (m_session->PollInterval() == 0) {
            const int answer = DialogMessageBox(g_strInvalidPollInterval, MessageButtons::OkCancel);
            if (m_bExiting) return;
            if (answer != IDOK) {
                m_session->StopCurrent();
                EnterIdleState(true);
                return;
            }
        }
    }

    // The selected item names the port; typed text is no port item, so it is reported as a port
    // that cannot be opened, under the name the operator sees.
    const int portIndex = m_cboPort.GetCurSel();
    PlaybackSelection selection;
    selection.port = portIndex >= 0 ? m_cboPort.GetLBText(portIndex) : m_cboPort.GetWindowText();
    selection.timeStamp = m_strTimeStamp;
    for (const int index : m_lstCategory.GetSelItems()) {
        selection.categories.push_back(m_lstCategory.GetText(index));
    }

    if (portIndex < 0) {
        // Like a port that cannot be opened: a run still current gives up its port first.
        m_session->StopCurrent();
    }
    if (portIndex < 0 || m_session->Start(selection) != StartResult::kStarted) {
        DialogMessageBox(PortOpenFailureText(selection.port));
        return;  // the controls stay running until Stop
    }
}

void CSondrelDlg::OnStopSimulation() {
    if (m_session) m_session->Stop();
    EnterIdleState(false);
}

void CSondrelDlg::OnCancel() {
    m_bExiting = true;
    if (m_session) m_session->Exit();
    QDialog::reject();
}

void CSondrelDlg::OnOverridePollTime() {
    if (m_chkOverridePoll.GetCheck() == 1) {
        m_edtPollInterval.SetReadOnly(false);
        m_edtPollInterval.Widget()->setFocus();
    } else {
        m_edtPollInterval.SetReadOnly(true);
    }
}

void CSondrelDlg::accept() {
    OnOK();
}

void CSondrelDlg::reject() {
    OnCancel();
}

void CSondrelDlg::EnterRunningState() {
    m_btnStart->setEnabled(false);
    m_btnStop->setEnabled(true);
    m_lstCurrentData.ResetContent();
    m_edtPollInterval.SetReadOnly(true);
    m_chkOverridePoll.Widget()->setEnabled(false);
}

void CSondrelDlg::EnterIdleState(bool emptyCurrentData) {
    m_btnStart->setEnabled(true);
    m_btnStop->setEnabled(false);
    if (emptyCurrentData) m_lstCurrentData.ResetContent();
    m_edtPollInterval.SetReadOnly(false);
    m_chkOverridePoll.Widget()->setEnabled(true);
}

}  // namespace sondrel
