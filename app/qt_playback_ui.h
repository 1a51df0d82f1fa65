// The workers' view of the main dialog: the current-data list and the operator's message box.
//
// Every call is carried out on the user-interface thread while the worker waits (see
// gui_thread_call.h), and gives up at once, doing nothing, when the run's stop is raised.
//
// A flood of payloads (five feeds with no gap between records) would otherwise have the list
// repaint after every single change and starve the rest of the dialog. So the first change after
// a quiet spell turns the list's painting off and a short timer turns it back on: the list
// repaints at most every kRepaintInterval, showing its state at that moment, while its items
// stay exact at every step.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <string>

#include "app/gui_thread_call.h"
#include "app/widgets/list_box.h"
#include "engine/playback_ui.h"

namespace sondrel {

class QtPlaybackUi : public QObject, public PlaybackUi {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kRepaintInterval{40};

    // `currentData` is the dialog's list; `owner` (the dialog) also owns this object's timer.
    QtPlaybackUi(ListBox& currentData, QObject* owner);

    void AppendCurrentData(const std::string& payload, const StopSignal& stop) override;
    int CurrentDataCount(const StopSignal& stop) override;
    void RemoveOldestCurrentData(const StopSignal& stop) override;
    void ShowWorkerMessage(const std::string& text, const StopSignal& stop) override;

    // Lets workers parked in a call look at their stop signals again; after raising a stop.
    void WakeWaiters() { caller_.WakeWaiters(); }

  private:
    void HoldRepaint();
    ListBox& currentData_;
    GuiThreadCaller caller_;
    QTimer repaint_;
};

}  // namespace sondrel
