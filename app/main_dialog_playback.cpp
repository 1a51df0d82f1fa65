// Speed, Pause/Resume, the start time and seeking.
//
// The speed list offers the usual factors; a factor set from elsewhere (a batch line, the remote
// control) that the list lacks gets an item of its own, so the list always shows the speed in
// force. A speed picked applies at once, to a run that plays too. Pause holds the feeds of the
// run that plays, and a Stop ends the pause with its run, so the next Start plays. The start
// time is read at Start, and a malformed one refuses the Start with a box that names it. A seek,
// from the position slider or the remote control, moves every feed of the run that plays; the
// slider is shown again after each change of the run and each refresh of the status.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "app/main_dialog.h"
#include "app/position_slider.h"
#include "app/run_timeline.h"
#include "app/status_view.h"
#include "engine/playback_clock.h"
#include "platform/text.h"
#include "session/playback_switches.h"
#include "session/status_text.h"

namespace sondrel {

namespace {

// The factors the list offers; kMaxSpeed stands last.
constexpr double kSpeedFactors[] = {0.1, 0.25, 0.5, 1, 2, 5, 10, 20, 50, 100};

// The list's order: by factor, with max after every factor.
double SortKey(double factor) {
    return factor == PlaybackClock::kMaxSpeed ? PlaybackClock::kFastest + 1 : factor;
}

}  // namespace

void MainDialog::AddSpeedItems() {
    for (const double factor : kSpeedFactors) {
        speedCombo_->addItem(QString::fromStdString(SpeedText(factor)), factor);
    }
    speedCombo_->addItem(QString::fromStdString(SpeedText(PlaybackClock::kMaxSpeed)),
                         PlaybackClock::kMaxSpeed);
    SelectSpeedItem(1.0);
}

void MainDialog::SelectSpeedItem(double factor) {
    const QSignalBlocker quiet(speedCombo_);
    // Matched by text: a factor that differs from an item only beyond the digits shown is that
    // item, not a second one that reads the same.
    const QString text = QString::fromStdString(SpeedText(factor));
    int index = 0;
    for (; index < speedCombo_->count(); ++index) {
        if (speedCombo_->itemText(index) == text) {
            speedCombo_->setCurrentIndex(index);
            return;
        }
        if (SortKey(speedCombo_->itemData(index).toDouble()) > SortKey(factor)) break;
    }
    speedCombo_->insertItem(index, text, factor);
    speedCombo_->setCurrentIndex(index);
}

void MainDialog::SpeedChosen(int index) {
    if (index < 0 || !session_) return;
    session_->SetSpeed(speedCombo_->itemData(index).toDouble());
    emit PlaybackChanged();
    ShowPosition();
}

bool MainDialog::SetPlaybackSpeed(double factor) {
    if (!session_ || !session_->SetSpeed(factor)) return false;
    SelectSpeedItem(factor);
    emit PlaybackChanged();
    ShowPosition();
    return true;
}

double MainDialog::PlaybackSpeed() const {
    return session_ ? session_->Speed() : 1.0;
}

void MainDialog::PauseSimulation() {
    if (!session_ || !session_->Playing() || session_->Paused()) return;
    session_->Pause();
    ShowPauseState();
    statusView_->Refresh();
}

void MainDialog::ResumeSimulation() {
    if (!session_ || !session_->Paused()) return;
    session_->Resume();
    ShowPauseState();
    statusView_->Refresh();
}

void MainDialog::PauseClicked() {
    if (SimulationPaused()) {
        ResumeSimulation();
    } else {
        PauseSimulation();
    }
}

void MainDialog::ShowPauseState() {
    pauseButton_->setEnabled(session_ && session_->Playing());
    pauseButton_->setText(SimulationPaused() ? "Resume" : "Pause");
    emit PlaybackChanged();
    ShowPosition();
}

bool MainDialog::SeekTo(std::chrono::microseconds position) {
    if (!session_) return false;
    const auto timeline = session_->Timeline();
    if (!timeline || !session_->Seek(position)) return false;
    // Where the run now stands: the session takes the moment sought within the timeline.
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(timeline->length);
    const auto sought = std::clamp(position, std::chrono::microseconds::zero(), length);
    ShowPosition();
    statusView_->Refresh();
    emit Sought(sought.count());
    return true;
}

void MainDialog::ShowPosition() {
    const bool canSeek = CanSeek();
    const auto timeline = session_ ? session_->Timeline() : std::nullopt;
    const auto position = session_ ? session_->Position() : std::nullopt;
    position_->Show(canSeek, timeline, position);
    ShowCoverage();
    timeline_->Show(canSeek, timeline, position);
    if (canSeek == canSeekShown_ && timeline.has_value() == timelineShown_) return;
    canSeekShown_ = canSeek;
    timelineShown_ = timeline.has_value();
    emit PlaybackChanged();
}

void MainDialog::ShowCoverage() {
    if (session_ && session_->Runs() != coverageRun_) {
        coverageRun_ = session_->Runs();
        coverage_.reset();  // the earlier run's scan stops first
        std::vector<std::vector<std::string>> chains;
        coverageNames_.clear();
        for (const PlaybackSession::FeedFiles& feed : session_->RunFeedFiles()) {
            coverageNames_.push_back(feed.category);
            chains.push_back(feed.paths);
        }
        coverage_ = std::make_unique<CoverageScanner>(std::move(chains));
        coverageShownComplete_ = false;
    }
    // What the scan has published so far; nothing is waited for. Once it has shown all, the
    // lanes stay as they are.
    if (!coverage_ || coverageShownComplete_) return;
    coverageShownComplete_ = coverage_->Complete();
    timeline_->SetLanes(coverageNames_, coverage_->Lanes());
}

}  // namespace sondrel
