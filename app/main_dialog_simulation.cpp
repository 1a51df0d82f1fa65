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
#include "app/status_view.h"
#include "session/message_texts.h"
#include "session/selection_check.h"

namespace sondrel {

void MainDialog::StartSimulation() {
    if (exiting_ || !session_) return;
    const int selectedCount = categoryList_.GetSelCount();
    if (const auto problem = SelectionProblem(chosenTimeStamp_, selectedCount)) {
        DialogMessageBox(*problem);
        return;
    }
    std::optional<std::int64_t> startAtMs;
    if (!ReadStartAt(startAtMs)) return;
    session_->SetStartAt(startAtMs);
    // A fresh run plays, whatever an earlier one was doing.
    session_->Resume();

    EnterRunningState();

    if (overridePollCheck_.GetCheck() == 1) {
        // A negative entry counts as none, so the operator is asked like for an empty one.
        session_->SetPollInterval(std::max(0, pollIntervalEdit_.GetInt()));
        if (session_->PollInterval() == 0) {
            const int answer = DialogMessageBox(kInvalidPollIntervalText, MessageButtons::OkCancel);
            if (exiting_) return;
            if (answer != IDOK) {
                session_->StopCurrent();
                ShowPauseState();
                EnterIdleState(true);
                return;
            }
        }
    }

    // The selected item names the port; typed text is no port item, so it is reported as a port
    // that cannot be opened, under the name the operator sees.
    const int portIndex = portCombo_.GetCurSel();
    PlaybackSelection selection;
    selection.port = portIndex >= 0 ? portCombo_.GetLBText(portIndex) : portCombo_.GetWindowText();
    selection.timeStamp = chosenTimeStamp_;
    for (const int index : categoryList_.GetSelItems()) {
        selection.categories.push_back(categoryList_.GetText(index));
    }

    if (portIndex < 0) {
        // Like a port that cannot be opened: a run still current gives up its port first.
        session_->StopCurrent();
    }
    if (portIndex < 0 || session_->Start(selection) != StartResult::kStarted) {
        ShowPauseState();
        DialogMessageBox(PortOpenFailureText(selection.port));
        return;  // the controls stay running until Stop
    }
    ShowPauseState();
    statusView_->Follow();
}

void MainDialog::StopSimulation() {
    if (session_) {
        statusView_->Refresh();  // where each feed stood
        session_->Stop();
        session_->Resume();  // the pause ends with its run
    }
    statusView_->ShowStopped();
    ShowPauseState();
    EnterIdleState(false);
}

void MainDialog::Exit() {
    exiting_ = true;
    statusView_->ShowStopped();
    if (session_) session_->Exit();
    ShowPauseState();
    QDialog::reject();
}

void MainDialog::OverridePollTimeToggled() {
    if (overridePollCheck_.GetCheck() == 1) {
        pollIntervalEdit_.SetReadOnly(false);
        pollIntervalEdit_.Widget()->setFocus();
    } else {
        pollIntervalEdit_.SetReadOnly(true);
    }
}

void MainDialog::accept() {
    StartSimulation();
}

void MainDialog::reject() {
    Exit();
}

void MainDialog::EnterRunningState() {
    startButton_->setEnabled(false);
    stopButton_->setEnabled(true);
    currentDataList_.ResetContent();
    pollIntervalEdit_.SetReadOnly(true);
    overridePollCheck_.Widget()->setEnabled(false);
    startAtEdit_.SetReadOnly(true);  // read at Start only
    statusView_->Clear();
}

void MainDialog::EnterIdleState(bool emptyCurrentData) {
    startButton_->setEnabled(true);
    stopButton_->setEnabled(false);
    if (emptyCurrentData) currentDataList_.ResetContent();
    pollIntervalEdit_.SetReadOnly(false);
    overridePollCheck_.Widget()->setEnabled(true);
    startAtEdit_.SetReadOnly(false);
}

}  // namespace sondrel
