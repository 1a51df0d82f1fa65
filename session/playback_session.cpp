#include "session/playback_session.h"

#include <cmath>
#include <system_error>

#include "engine/outputs/open_output.h"
#include "engine/raw_file_name.h"
#include "session/raw_file_lookup.h"

namespace sondrel {

// What a run's output reports about its line, told to the diagnostics stream and the events.
class PlaybackSession::RunLine : public LineEvents {
  public:
    RunLine(PlaybackSession& session, std::string name)
        : session_(session), name_(std::move(name)) {}

    void Lost(const std::string& cause) override { Tell(true, name_ + " lost: " + cause); }
    void Back() override { Tell(false, name_ + " back"); }

  private:
    void Tell(bool lost, const std::string& text) {
        session_.Diagnose(text);
        session_.events_.LineChanged(lost, text);
    }

    PlaybackSession& session_;
    const std::string name_;  // "COM1 (<where>)"
};

PlaybackSession::PlaybackSession(SiteSettings settings, SessionEvents& events, PacingClock& clock,
                                 std::ostream& diagnostics, std::string programName)
    : settings_(std::move(settings)),
      events_(events),
      clock_(clock),
      diagnostics_(diagnostics),
      programName_(std::move(programName)),
      writeLock_(settings_.lockFile) {}

void PlaybackSession::Diagnose(const std::string& line) {
    std::lock_guard guard(diagnosticsLock_);
    diagnostics_ << programName_ << ": " << line << std::endl;
}

PlaybackSession::~PlaybackSession() {
    Exit();
}

Catalogue PlaybackSession::LoadCatalogue() {
    if (!settings_.dataRoot) return {};
    Catalogue catalogue = BuildCatalogue(DataDirectory(*settings_.dataRoot));
    SetFiles(catalogue.files);
    return catalogue;
}

namespace {

void StartWorkerOn(PlaybackRun& run, std::int32_t key) {
    try {
        run.StartWorker(key);
    } catch (const std::system_error&) {
        // A thread the system cannot create is passed over without a report, like a
        // category without a file; the other categories still get their workers.
    }
}

}  // namespace

bool PlaybackSession::ClearForStart() {
    // A run still current (Start called by a program while running) gives up its port first;
    // runs stopped earlier have ended by now and are joined.
    runs_.StopCurrent();
    runs_.JoinStopped();
    return !exited_;
}

PlaybackRun* PlaybackSession::OpenRun(const std::string& port, const std::string& where,
                                      const std::string& name) {
    auto line = std::make_unique<RunLine>(*this, name);
    auto output = OpenOutput(where, *line);
    if (!output) {
        Diagnose(name + ": " + output.Fault().reason);
        return nullptr;
    }
    return &BeginRun(port, where, std::move(output).Value(), std::move(line));
}

PlaybackRun& PlaybackSession::BeginRun(const std::string& port, const std::string& where,
                                       std::shared_ptr<Output> output,
                                       std::unique_ptr<LineEvents> line) {
    events_.RunBegins();
    PlaybackRun& run = runs_.Begin(
        std::move(output),
        PlaybackContext{
            files_, filesDirectory_.value_or(DataDirectory(settings_.dataRoot.value_or(""))),
            pollInterval_, events_, writeLock_, clock_, control_, startAtMs_, once_, &scheduling_},
        std::move(line));
    currentPort_ = port;
    currentWhere_ = where;
    overloadTold_ = false;
    return run;
}

StartResult PlaybackSession::Start(const PlaybackSelection& selection) {
    if (!ClearForStart()) return StartResult::kPortFailed;
    const std::string where = PortTarget(selection.port);
    if (where.empty()) {
        Diagnose(selection.port + ": not a port (COM1, COM2, ...)");
        return StartResult::kPortFailed;
    }
    PlaybackRun* run = OpenRun(selection.port, where, selection.port + " (" + where + ")");
    if (run == nullptr) return StartResult::kPortFailed;

    for (const std::string& category : selection.categories) {
        const auto key = FindRawFileKey(files_, RawFileName(category, selection.timeStamp));
        if (key) StartWorkerOn(*run, *key);
    }
    return StartResult::kStarted;
}

StartResult PlaybackSession::StartChains(const std::string& target,
                                         const std::vector<std::int32_t>& keys) {
    if (!ClearForStart()) return StartResult::kPortFailed;
    const bool port = PortNumber(target).has_value();
    const std::string where = port ? PortTarget(target) : target;
    PlaybackRun* run = OpenRun(target, where, port ? target + " (" + where + ")" : target);
    if (run == nullptr) return StartResult::kPortFailed;
    for (const std::int32_t key : keys) StartWorkerOn(*run, key);
    return StartResult::kStarted;
}

StartResult PlaybackSession::StartChains(const std::string& name, std::shared_ptr<Output> output,
                                         const std::vector<std::int32_t>& keys) {
    if (!ClearForStart()) return StartResult::kPortFailed;
    const std::string where = output->Where();
    PlaybackRun& run = BeginRun(name, where, std::move(output), nullptr);
    for (const std::int32_t key : keys) StartWorkerOn(run, key);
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

SessionStatus PlaybackSession::Status() {
    SessionStatus status;
    status.playing = runs_.HasCurrent();
    status.runningWorkers = runs_.RunningWorkers();
    status.keptRuns = runs_.KeptRuns();
    status.paused = control_.Paused();
    status.speed = control_.Speed();
    const PlaybackRun* run = runs_.Current();
    if (run == nullptr) return status;

    status.port = currentPort_;
    status.where = currentWhere_;
    status.feeds = run->Feeds();
    status.load = run->Load(clock_.Now());
    status.capacity = run->Capacity();
    if (status.capacity && status.load.wantedPerSecond > *status.capacity) {
        const auto rounded = [](double value) { return std::to_string(std::lround(value)); };
        status.overload = "The recordings need " + rounded(status.load.wantedPerSecond) +
                          " bytes/s, more than the line carries (" + rounded(*status.capacity) +
                          " bytes/s): the feeds fall behind.";
        if (!overloadTold_) {
            overloadTold_ = true;
            Diagnose(status.port + " (" + status.where + "): the recordings need " +
                     rounded(status.load.wantedPerSecond) + " bytes/s, the line carries " +
                     rounded(*status.capacity) + " bytes/s");
        }
    }
    return status;
}

}  // namespace sondrel
