/*
 * Carries each list change, count and message box asked for by a worker to the user-interface
 * thread through one caller, and spaces out the list's repaints with a single-shot timer.
 */
#include "app/qt_playback_ui.h"

#include <QListWidget>

#include "platform/message_box.h"
#include "session/message_texts.h"

namespace sondrel {

QtPlaybackUi::QtPlaybackUi(ListBox& currentData, QObject* owner)
    : QObject(owner), currentData_(currentData), caller_(owner) {
    repaint_.setSingleShot(true);
    repaint_.setInterval(kRepaintInterval);
    connect(&repaint_, &QTimer::timeout, this,
            [this] { currentData_.Widget()->setUpdatesEnabled(true); });
}

void QtPlaybackUi::HoldRepaint() {
    // A running timer is left alone rather than restarted; a steady stream of changes would
    // otherwise keep pushing the repaint back and the list would stay unpainted.
    if (repaint_.isActive()) return;
    currentData_.Widget()->setUpdatesEnabled(false);
    repaint_.start();
}

void QtPlaybackUi::AppendCurrentData(const std::string& payload, const StopSignal& stop) {
    caller_.Call(
        [this, payload] {
            HoldRepaint();
            currentData_.AddString(payload);
        },
        stop);
}

int QtPlaybackUi::CurrentDataCount(const StopSignal& stop) {
    int count = 0;
    // The count lands in `count` only while this worker still waits for it.
    auto result = std::make_shared<int>(0);
    // A call given up leaves the count at 0, the same as for an empty list.
    if (caller_.Call([this, result] { *result = currentData_.GetCount(); }, stop)) count = *result;
    return count;
}

void QtPlaybackUi::RemoveOldestCurrentData(const StopSignal& stop) {
    caller_.Call(
        [this] {
            HoldRepaint();
            currentData_.DeleteString(0);
        },
        stop);
}

void QtPlaybackUi::ShowWorkerMessage(const std::string& text, const StopSignal& stop) {
    // The closure has its own copy of the text, so it holds no reference into the worker's.
    caller_.Call(
        [text] {
            ShowMessageBox(MessageBoxRequest{kApplicationName, text, MessageButtons::Ok,
                                             MessageIcon::Exclamation, true});
        },
        stop);
}

}  // namespace sondrel
