// Start, Stop, Exit and Overide Poll Time.
//
// The playback session does the work (session/playback_session.h): the controls become a
// selection, the session makes it a plan (session/playback_plan.h) or refuses it, and here the
// refusals and results become the dialog's messages and the controls show whether a simulation
// runs.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "app/category_list.h"
#include "app/main_dialog.h"
#include "app/status_view.h"
#include "platform/text.h"
#include "session/message_texts.h"

namespace sondrel {

PlaybackSelection MainDialog::CurrentSelection() const {
    const int portIndex = portCombo_.GetCurSel();
    PlaybackSelection selection;
    // The selected item, else the text typed, named without the blanks around it as Start takes
    // it (session/typed_port.h).
    selection.port = portIndex >= 0 ? portCombo_.GetLBText(portIndex)
                                    : std::string(text::Trim(portCombo_.GetWindowText()));
    selection.portSelected = portIndex >= 0;
    selection.timeStamp = chosenTimeStamp_;
    for (const int index : SelectedRowsInCatalogueOrder(categoryList_)) {
        selection.categories.push_back(categoryList_.GetText(index));
    }
    if (overridePollCheck_.GetCheck() == 1) selection.pollEntry = pollIntervalEdit_.GetInt();
    selection.startAtEntry = startAtEdit_.GetText();
    nmea_.Fill(selection);
    return selection;
}

void MainDialog::StartSimulation() {
    if (exiting_ || !session_) return;
    // The session turns what the controls hold into a plan, or refuses it with the box to show.
    const PlaybackSelection selection = CurrentSelection();
    const PlanRead read = session_->Plan(selection);
    if (!read.plan) {
        // A sentence list that cannot be read refuses Start like a line that cannot be opened:
        // the dialog stays idle and the status line keeps why.
        const SentenceListRead sentences = nmea_.ReadFilter();
        if (!sentences.filter && read.refusals.front() == sentences.error) {
            ShowStartFailure(sentences.error);
        }
        DialogMessageBox(read.refusals.front());
        return;
    }
    StartPlan(*read.plan, selection.port);
}

void MainDialog::StartPlan(const PlaybackPlan& plan, const std::string& port) {
    EnterRunningState();

    if (plan.asksPollInterval) {
        const int answer = DialogMessageBox(kInvalidPollIntervalText, MessageButtons::OkCancel);
        if (exiting_) return;
        if (answer != IDOK) {
            session_->Stop();
            ShowPauseState();
            EnterIdleState(true);
            return;
        }
    }

    if (session_->Start(plan) != StartResult::kStarted) {
        // Nothing plays: the dialog goes back to idle, so a failure never looks like a run.
        const std::string failure = session_->StartFailure();
        session_->Stop();
        ShowPauseState();
        DialogMessageBox(PortOpenFailureText(port));
        if (exiting_) return;
        EnterIdleState(false);
        ShowStartFailure(failure.empty() ? port + ": the playback could not start" : failure);
        return;
    }
    ShowPauseState();
    statusView_->Follow();
    std::string notices;
    for (const std::string& notice : plan.notices)
        notices += (notices.empty() ? "" : "; ") + notice;
    if (!notices.empty()) ShowStatus(notices);
}

void MainDialog::StopSimulation() {
    ClearOwnStatus();
    if (session_) {
        statusView_->Refresh();  // where each feed stood
        session_->Stop();        // the pause ends with its run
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
    KeepFocusOffButtons();
    startButton_->setEnabled(false);
    stopButton_->setEnabled(true);
    currentDataList_.ResetContent();
    pollIntervalEdit_.SetReadOnly(true);
    overridePollCheck_.Widget()->setEnabled(false);
    startAtEdit_.SetReadOnly(true);  // read at Start only
    nmea_.SetEnabled(false);         // likewise
    KeepFocusOffButtons();           // in case it was on one of them
    statusView_->Clear();
}

void MainDialog::EnterIdleState(bool emptyCurrentData) {
    KeepFocusOffButtons();
    startButton_->setEnabled(true);
    stopButton_->setEnabled(false);
    if (emptyCurrentData) currentDataList_.ResetContent();
    pollIntervalEdit_.SetReadOnly(false);
    overridePollCheck_.Widget()->setEnabled(true);
    startAtEdit_.SetReadOnly(false);
    nmea_.SetEnabled(true);
}

void MainDialog::KeepFocusOffButtons() {
    QWidget* focus = focusWidget();
    if (focus != nullptr && focus->isEnabled() && qobject_cast<QPushButton*>(focus) == nullptr) {
        return;
    }
    categoryList_.Widget()->setFocus(Qt::OtherFocusReason);
}

void MainDialog::ShowStartFailure(const std::string& reason) {
    ShowStatus("Not started: " + reason);
}

void MainDialog::ShowStatus(const std::string& text) {
    lineStatus_->setText(QString::fromUtf8(text));
    ownStatus_ = text;
}

void MainDialog::ClearOwnStatus() {
    if (!ownStatus_.empty() && lineStatus_->text() == QString::fromUtf8(ownStatus_)) {
        lineStatus_->clear();
    }
    ownStatus_.clear();
}

}  // namespace sondrel
