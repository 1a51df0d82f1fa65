#include "session/playback_session.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/feed_chain.h"
#include "engine/outputs/open_output.h"
#include "engine/outputs/stream_output.h"
#include "engine/raw_file_name.h"
#include "session/line_overload.h"
#include "session/raw_file_lookup.h"

namespace sondrel {

namespace {
constexpr int kStandardOutputDescriptor = 1;
}  // namespace

// What a run's output reports about its line, told to the diagnostics stream and the events.
class PlaybackSession::RunLine : public LineEvents {
  public:
    RunLine(PlaybackSession& session, std::string name)
        : session_(session), name_(std::move(name)) {}

    void Lost(const std::string& cause) override { Tell(true, name_ + " lost: " + cause); }
    void Back() override { Tell(false, name_ + " back"); }
    void ClientDropped(const std::string& who, const std::string& why) override {
        session_.Diagnose(name_ + " dropped client " + who + ": " + why);
    }
    void Behind(const std::string& category, std::chrono::milliseconds behind) override {
        // Tenths of a second: "1.0 s behind".
        const auto tenths = (behind.count() + 50) / 100;
        Tell(true, category + " \u2192 " + name_ + ": the line takes no records, " +
                       std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
                       " s behind");
    }
    void Dropping(std::uint64_t dropped) override {
        Tell(true, name_ + ": the line cannot keep up, " + std::to_string(dropped) +
                       (dropped == 1 ? " record" : " records") + " dropped so far");
    }
    void TakingAgain(std::uint64_t dropped) override {
        Tell(false, name_ + ": taking records again" +
                        (dropped == 0 ? std::string()
                                      : ", " + std::to_string(dropped) +
                                            (dropped == 1 ? " record" : " records") + " dropped"));
    }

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
      writeLock_(settings_.lockFile),
      lineLocks_(settings_.lockFile) {}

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
    // The index moves into the session: a copy of 200,000 names cost more than the directory
    // read itself.
    SetFiles(std::move(catalogue.files));
    catalogue.files.clear();
    return catalogue;
}

bool PlaybackSession::ClearForStart() {
    // A run still current (Start called by a program while running) gives up its port first;
    // runs stopped earlier have ended by now and are joined.
    runs_.StopCurrent();
    runs_.JoinStopped([this](const PlaybackRun& run) { RunEnded(run); });
    return !exited_;
}

std::optional<PlaybackLine> PlaybackSession::OpenLine(const std::string& output, bool alone) {
    // A port is named with where it leads; anything else as written.
    std::string where = output;
    std::string name = output;
    if (PortNumber(output)) {
        where = PortTarget(output);
        name = output + " (" + where + ")";
    } else if (output == kStandardOutputAddress) {
        where = name = kStandardOutputName;
    }
    if (where.empty()) {
        startFailure_ = output + ": not a port (COM1, COM2, ...)";
        Diagnose(startFailure_);
        return std::nullopt;
    }

    PlaybackLine line;
    line.events = std::make_unique<RunLine>(*this, name);
    auto failed = [&](const Failure& fault) {
        startFailure_ = name + ": " + fault.reason;
        Diagnose(startFailure_);
        return std::nullopt;
    };
    if (output == kStandardOutputAddress) {
        auto stream = StreamOutput::Open(kStandardOutputDescriptor, kStandardOutputName);
        if (!stream) return failed(stream.Fault());
        line.output = std::move(stream).Value();
    } else {
        auto device = OpenOutput(where, *line.events);
        if (!device) return failed(device.Fault());
        line.output = std::move(device).Value();
    }
    // A run's one line keeps the machine-wide order of writes; several lines take turns each
    // on their own.
    if (alone) line.locks.push_back(&writeLock_);
    line.locks.push_back(&lineLocks_.For(output == kStandardOutputAddress ? std::string() : where));
    if (currentLines_.empty()) {
        currentPort_ = output == kStandardOutputAddress ? kStandardOutputName : output;
        currentWhere_ = where;
    }
    currentLines_.push_back(name);
    return line;
}

PlaybackRun* PlaybackSession::OpenRun(const std::vector<std::string>& outputs,
                                      const RunSettings& settings) {
    currentLines_.clear();
    std::vector<PlaybackLine> lines;
    for (const std::string& output : outputs) {
        auto line = OpenLine(output, outputs.size() == 1);
        if (!line) {
            currentLines_.clear();
            return nullptr;  // the lines opened so far close with `lines`
        }
        lines.push_back(std::move(*line));
    }
    events_.RunBegins();
    PlaybackRun& run = runs_.Begin(
        std::move(lines),
        PlaybackContext{
            files_, filesDirectory_.value_or(DataDirectory(settings_.dataRoot.value_or(""))),
            pollInterval_, events_, writeLock_, clock_, playbackClock_, settings, &scheduling_});
    overloadTold_ = false;
    return &run;
}

StartResult PlaybackSession::Start(const PlaybackPlan& plan) {
    startFailure_.clear();
    if (!ClearForStart()) return StartResult::kPortFailed;
    // Every worker has ended by now, so nothing reads the file index while it is replaced.
    if (plan.files) {
        files_ = *plan.files;
        filesDirectory_ = plan.directory;
    }
    // The run begins at the plan's speed and poll interval; the clock and the session's interval
    // carry them while it plays, since either may change under it.
    pollInterval_.store(plan.settings.pollSeconds);
    playbackClock_.SetSpeed(plan.settings.speed, clock_.Now());
    playbackClock_.Resume(clock_.Now());  // a fresh run plays, whatever an earlier one was doing

    const std::vector<std::string> outputs = PlanLines(plan);
    // No output: refused by the plan's builder, which has said why, or typed text that names no
    // line, told here as a port that cannot be opened is.
    if (std::ranges::find(outputs, std::string()) != outputs.end() || outputs.empty()) {
        startFailure_ = plan.outputRefusal.empty() ? "no port to play to" : plan.outputRefusal;
        if (!plan.outputRefusal.empty()) Diagnose(startFailure_);
        return StartResult::kPortFailed;
    }
    PlaybackRun* run = OpenRun(outputs, plan.settings);
    if (run == nullptr) return StartResult::kPortFailed;
    currentFeedLines_.clear();
    std::vector<PlaybackRun::Feed> feeds;
    for (const PlannedFeed& feed : plan.feeds) {
        std::vector<std::size_t> lines;
        for (const std::string& output : FeedOutputs(plan, feed)) {
            lines.push_back(
                static_cast<std::size_t>(std::ranges::find(outputs, output) - outputs.begin()));
        }
        currentFeedLines_.push_back(lines);  // the feed's status slot exists even without a thread
        feeds.push_back({feed.startKey, std::move(lines)});
    }
    try {
        run->StartWorkers(feeds);
    } catch (const std::system_error&) {
        // A thread the system cannot create is passed over without a report, like a category
        // without a file; the other categories still get their workers.
    }
    const std::string directory =
        filesDirectory_.value_or(DataDirectory(settings_.dataRoot.value_or("")));
    runFeedFiles_.clear();
    for (const PlannedFeed& feed : plan.feeds) {
        const FeedChain chain = ChainFrom(files_, feed.startKey);
        FeedFiles files{chain.category, {}};
        for (const std::int32_t key : chain.keys) {
            files.paths.push_back(directory + FileNameAt(files_, key));
        }
        runFeedFiles_.push_back(std::move(files));
    }
    ++runsStarted_;
    return StartResult::kStarted;
}

void PlaybackSession::RunEnded(const PlaybackRun& run) {
    for (const PlaybackRun::OutputFault& fault : run.OutputFailures()) {
        outputFailed_ = true;
        Diagnose(fault.where + ": " + fault.cause);
    }
}

void PlaybackSession::Stop() {
    runs_.StopCurrent();
    pollInterval_.store(0);
    playbackClock_.Resume(clock_.Now());  // the pause ends with its run
}

void PlaybackSession::Exit() {
    exited_ = true;
    // The workers read the file index: it is emptied only once every one of them has ended.
    runs_.StopAndJoinAll([this](const PlaybackRun& run) { RunEnded(run); });
    files_.clear();
}

bool PlaybackSession::CanSeek() const {
    return runs_.HasCurrent() && pollInterval_.load() <= 0 && playbackClock_.GetTimeline();
}

bool PlaybackSession::Seek(std::chrono::microseconds position) {
    if (!CanSeek()) return false;
    const auto timeline = playbackClock_.GetTimeline();
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(timeline->length);
    position = std::clamp(position, std::chrono::microseconds::zero(), length);
    return playbackClock_.Seek(position, clock_.Now());
}

std::optional<std::chrono::microseconds> PlaybackSession::Position() const {
    if (!runs_.HasCurrent()) return std::nullopt;
    const auto position = std::chrono::duration_cast<std::chrono::microseconds>(
        playbackClock_.Position(clock_.Now()));
    const auto timeline = playbackClock_.GetTimeline();
    if (!timeline) return position;
    // The clock runs on while the chains come round, each feed from its beginning again: a run
    // that loops shows its position coming round with them; one that plays once ends at the end.
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(timeline->length);
    if (position <= length) return position;
    if (runs_.Current()->Settings().once || length <= std::chrono::microseconds::zero()) {
        return length;
    }
    return position % length;
}

std::optional<PlaybackClock::Timeline> PlaybackSession::Timeline() const {
    if (!runs_.HasCurrent()) return std::nullopt;
    return playbackClock_.GetTimeline();
}

SessionStatus PlaybackSession::Status() {
    SessionStatus status;
    status.playing = runs_.HasCurrent();
    status.runningWorkers = runs_.RunningWorkers();
    status.keptRuns = runs_.KeptRuns();
    status.paused = playbackClock_.Paused();
    status.speed = playbackClock_.Speed();
    const PlaybackRun* run = runs_.Current();
    if (run == nullptr) return status;

    status.port = currentPort_;
    status.where = currentWhere_;
    status.lines = currentLines_;
    status.feedLines = currentFeedLines_;
    status.feeds = run->Feeds();
    status.position = Position();
    status.timeline = Timeline();
    status.load = run->Load(clock_.Now());
    status.capacity = run->Capacity();
    status.overload = OverloadSentence(status.load, status.capacity, status.paused, status.speed);
    if (!status.overload.empty() && !overloadTold_) {
        overloadTold_ = true;
        const auto rounded = [](double value) { return std::to_string(std::lround(value)); };
        Diagnose(status.port + " (" + status.where + "): the recordings need " +
                 rounded(status.load.wantedPerSecond) + " bytes/s, the line carries " +
                 rounded(*status.capacity) + " bytes/s");
    }
    return status;
}

}  // namespace sondrel
