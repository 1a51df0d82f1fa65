// Start, Stop, Exit and Overide Poll Time.
//
// Each Start that gets as far as an open port makes a new playback run (playback_runs.h). Stop
// ends the current run's workers at once (they check the run's stop before every write, and
// their waits are cut short) and returns without waiting for them; Exit ends and joins every run
// before it lets go of RawFileMap, which the workers read.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <system_error>

#include "session/message_texts.h"
#include "engine/poll_interval.h"
#include "app/qt_playback_ui.h"
#include "session/raw_file_lookup.h"
#include "session/selection_check.h"
#include "engine/serial_port.h"
#include "app/main_dialog.h"

namespace sondrel {

void CSondrelDlg::OnOK() {
    if (m_bExiting) return;
    const int selectedCount = m_lstCategory.GetSelCount();
    if (const auto problem = SelectionProblem(m_strTimeStamp, selectedCount)) {
        DialogMessageBox(*problem);
        return;
    }

    EnterRunningState();

    if (m_chkOverridePoll.GetCheck() == 1) {
        // A negative entry counts as none, so the operator is asked like for an empty one.
        g_nPollInterval = std::max(0, m_edtPollInterval.GetInt());
        if (g_nPollInterval == 0) {
            const int answer = DialogMessageBox(g_strInvalidPollInterval, MessageButtons::OkCancel);
            if (m_bExiting) return;
            if (answer != IDOK) {
                m_runs.StopCurrent();
                EnterIdleState(true);
                return;
            }
        }
    }

    // The selected item names the port; typed text is no port item, so it is reported as a port
    // that cannot be opened, under the name the operator sees.
    const int portIndex = m_cboPort.GetCurSel();
    const std::string portName =
        portIndex >= 0 ? m_cboPort.GetLBText(portIndex) : m_cboPort.GetWindowText();

    // A run still current (Start called by a program while running) gives up its port first;
    // runs stopped earlier have ended by now and are joined.
    m_runs.StopCurrent();
    m_runs.JoinStopped();
    if (portIndex < 0 || !OpenPortAndBeginRun(portName)) {
        DialogMessageBox(PortOpenFailureText(portName));
        return;  // the controls stay running until Stop
    }

    for (const int index : m_lstCategory.GetSelItems()) {
        const std::string name = RawFileNameFor(m_lstCategory.GetText(index), m_strTimeStamp);
        const auto key = FindRawFileKey(RawFileMap, name);
        if (!key) continue;
        try {
            m_runs.Current()->StartWorker(*key);
        } catch (const std::system_error&) {
            // A thread the system cannot create is passed over without a report, like a
            // category without a file; the other categories still get their workers.
        }
    }
}

bool CSondrelDlg::OpenPortAndBeginRun(const std::string& portName) {
    auto port = SerialPort::Open(portName);
    if (port == nullptr) return false;
    if (m_writeLock == nullptr) m_writeLock = std::make_unique<WriteLock>();
    m_runs.Begin(std::move(port), PlaybackContext{RawFileMap, g_nPollInterval, *m_playbackUi,
                                                  *m_writeLock, m_clock});
    return true;
}

void CSondrelDlg::OnStopSimulation() {
    m_runs.StopCurrent();
    EnterIdleState(false);
    g_nPollInterval = 0;
}

void CSondrelDlg::OnCancel() {
    m_bExiting = true;
    m_runs.StopAndJoinAll();
    RawFileMap.clear();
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
