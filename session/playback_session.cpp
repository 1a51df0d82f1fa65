#include "session/playback_session.h"

#include <system_error>

#include "engine/raw_file_name.h"
#include "engine/serial_port.h"
#include "session/raw_file_lookup.h"

namespace sondrel {

PlaybackSession::PlaybackSession(SiteSettings settings, SessionEvents& events, PacingClock& clock)
    : settings_(std::move(settings)),
      events_(events),
      clock_(clock),
      writeLock_(settings_.lockFile) {}

PlaybackSession::~PlaybackSession() {
    Exit();
}

Catalogue PlaybackSession::LoadCatalogue() {
    if (!settings_.dataRoot) return {};
    Catalogue catalogue = BuildCatalogue(DataDirectory(*settings_.dataRoot));
    files_ = catalogue.files;
    return catalogue;
}

StartResult PlaybackSession::Start(const PlaybackSelection& selection) {
    // A run still current (Start called by a program while running) gives up its port first;
    // runs stopped earlier have ended by now and are joined.
    runs_.StopCurrent();
    runs_.JoinStopped();
    if (exited_) return StartResult::kPortFailed;

    auto port = SerialPort::Open(PortDevice(settings_, selection.port));
    if (port == nullptr) return StartResult::kPortFailed;
    events_.RunBegins();
    PlaybackRun& run = runs_.Begin(
        std::move(port), PlaybackContext{files_, DataDirectory(settings_.dataRoot.value_or("")),
                                         pollInterval_, events_, writeLock_, clock_});

    for (const std::string& category : selection.categories) {
        const auto key = FindRawFileKey(files_, RawFileName(category, selection.timeStamp));
        if (!key) continue;
        try {
            run.StartWorker(*key);
        } catch (const std::system_error&) {
            // A thread the system cannot create is passed over without a report, like a
            // category without a file; the other categories still get their workers.
        }
    }
    return StartResult::kStarted;
}

void PlaybackSession::Stop() {
    runs_.StopCurrent();
    pollInterval_.store(0);
}

void PlaybackSession::Exit() {
    exited_ = true;
    runs_.StopAndJoinAll();
    files_.clear();
}

SessionStatus PlaybackSession::Status() const {
    return SessionStatus{runs_.HasCurrent(), runs_.RunningWorkers(), runs_.KeptRuns()};
}

}  // namespace sondrel
