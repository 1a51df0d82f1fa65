// What a playback worker needs of the user interface: the current-data list and a way to tell
// the operator about a file it cannot play.
//
// The dialog implements this by carrying each call out on the user-interface thread while the
// worker waits; tests implement it with a recording fake. Each call takes the run's stop signal:
// once it is raised, a call may give up at once (doing nothing, a count of 0), so Stop and Exit
// never wait on a worker parked in here while the user-interface thread is busy joining it.
#pragma once

#include <string>

#include "platform/stop_signal.h"

namespace sondrel {

class PlaybackUi {
public:
    virtual ~PlaybackUi() = default;

    // Appends a payload as the newest entry of the current-data list.
    virtual void AppendCurrentData(const std::string& payload, const StopSignal& stop) = 0;
    // The number of entries in the current-data list.
    virtual int CurrentDataCount(const StopSignal& stop) = 0;
    // Removes the oldest entry (index 0) of the current-data list.
    virtual void RemoveOldestCurrentData(const StopSignal& stop) = 0;
    // Shows a worker's error (OK button, exclamation icon, the application's name as caption,
    // owned by the main dialog) and returns when the operator has dismissed it.
    virtual void ShowWorkerMessage(const std::string& text, const StopSignal& stop) = 0;
};

}  // namespace sondrel
