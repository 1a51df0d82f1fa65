// One playback session: everything a simulation needs, behind Start, Stop and Exit, for
// whoever drives it (the dialog, the launch-argument replay, a command-line player).
//
// The session owns the site settings (read once at start-up), the file index, the poll
// interval, the machine-wide write lock, the lines' own locks (session/line_locks.h) and the
// runs with their ports. A run on one line (the dialog's, always) takes the machine-wide lock and
// then its line's around each write, so every copy of Sondrel takes turns as it always has; a
// run on several lines takes only each line's lock, so a line held up never holds up another. Each
// Start that gets as far as an open port makes a new run; Stop ends the current run's workers at
// once and returns without waiting for them (they are joined at the next Start or at Exit); Exit
// stops and joins every run before it lets go of the file index, which the workers read.
//
// All calls come from one thread (the driver's); the workers tell `events` what they do.
//
// What COMn leads to is its site setting: a serial device or a network output (see
// engine/outputs/output_address.h). A port that cannot be opened fails Start, and the reason goes
// to the diagnostics stream as "Sondrel: COM1 (<where>): <reason>" (the program's own name
// first). A line lost while playing is reported there once, "Sondrel: COM1 (<where>) lost:
// <cause>", and "... back" when it has been opened again; the events hear of both too, and
// nothing else is shown. An output given by its address is named as written, standard output
// as "standard output"; a write to standard output that fails is told when its run ends
// ("Sondrel: standard output: <cause>") and counted (OutputFailed).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/feed_status.h"
#include "engine/line_load.h"
#include "engine/nmea/nmea_options.h"
#include "engine/outputs/output.h"
#include "engine/pacing_clock.h"
#include "engine/playback_clock.h"
#include "engine/playback_events.h"
#include "engine/raw_file_index.h"
#include "platform/thread_scheduling.h"
#include "platform/write_lock.h"
#include "session/catalogue.h"
#include "session/line_locks.h"
#include "session/playback_plan.h"
#include "session/playback_runs.h"
#include "session/site_settings.h"

namespace sondrel {

// What the session tells its driver, beyond the workers' news.
class SessionEvents : public PlaybackEvents {
  public:
    // A new run is about to start its workers: every worker of earlier runs has ended, so
    // anything they reported and the driver has not shown yet is stale.
    virtual void RunBegins() = 0;
    // The current run's line is lost or back (called from the output's own threads; must not
    // block). `text` is the line written to the diagnostics stream, without "Sondrel: ".
    virtual void LineChanged(bool lost, const std::string& text) = 0;
};

enum class StartResult {
    kStarted,     // the port is open and every file found has its worker
    kPortFailed,  // the port could not be opened; nothing plays
};

// A picture of the session for whoever shows it.
struct SessionStatus {
    bool playing = false;      // a run is current (its port open)
    int runningWorkers = 0;    // of every run kept, current and stopped
    std::size_t keptRuns = 0;  // runs not joined yet
    bool paused = false;
    double speed = 1.0;  // PlaybackClock::kMaxSpeed: as fast as the output takes them
    // The current run's clock: where it stands and its timeline (none while idle or unknown).
    std::optional<std::chrono::microseconds> position;
    std::optional<PlaybackClock::Timeline> timeline;

    // The current run's (empty when none):
    std::string port;                // "COM1": its first line
    std::string where;               // what it leads to
    std::vector<std::string> lines;  // every line, as messages name it ("COM1 (/dev/ttyS0)")
    // For each of `feeds`, the lines it goes to (indices into `lines`).
    std::vector<std::vector<std::size_t>> feedLines;
    std::vector<FeedStatus> feeds;  // in the order of the selection's categories
    LineLoad::Rates load;           // over the last 10 s
    // What the line carries, bytes/s: a serial line's, at the rate its driver reports; none for a
    // pseudo-terminal, a network output or a run on several lines.
    std::optional<double> capacity;
    // Set when the recordings want more than the line carries, playing paced (not paused, not at
    // max speed): a sentence for the operator (session/line_overload.h).
    std::string overload;
};

class PlaybackSession {
  public:
    // `diagnostics` takes the lines about ports (standard error in the programs), each begun
    // with `programName` and ": ".
    PlaybackSession(SiteSettings settings, SessionEvents& events, PacingClock& clock,
                    std::ostream& diagnostics, std::string programName = "Sondrel");
    ~PlaybackSession();  // Exit
    PlaybackSession(const PlaybackSession&) = delete;
    PlaybackSession& operator=(const PlaybackSession&) = delete;

    const SiteSettings& Settings() const { return settings_; }

    // Reads the data directory once and keeps its file index (Files()); returns the lists to
    // show, with no file index of its own. No data root: an empty catalogue.
    Catalogue LoadCatalogue();
    const RawFileIndex& Files() const { return files_; }
    // Plays from `files` instead, taken as they are (a driver with its own index). Only while
    // nothing plays.
    void SetFiles(RawFileIndex files) {
        files_ = std::move(files);
        filesDirectory_.reset();
    }
    // Whole seconds between records for the runs from now on (running ones too); 0 paces by
    // the recorded times.
    void SetPollInterval(std::int32_t seconds) { pollInterval_.store(seconds); }
    std::int32_t PollInterval() const { return pollInterval_.load(); }

    // The plan of Start for the dialog's selection, by the session's file index, poll interval
    // and speed (session/playback_plan.h).
    PlanRead Plan(const PlaybackSelection& selection) const {
        return PlanSelection(selection, files_, pollInterval_.load(), playbackClock_.Speed());
    }
    // Stops a run still current, joins the stopped ones, takes the plan's files, poll interval,
    // speed, start time and once, ends a pause (a fresh run plays), opens the plan's output and
    // starts one worker per feed (a thread that cannot be created is passed over).
    StartResult Start(const PlaybackPlan& plan);
    // Each Start that began a run counts one: the dialog's timeline knows a new run by it.
    std::uint64_t Runs() const { return runsStarted_; }
    // The latest run's feeds, for its timeline: each one's category and the full paths of its
    // chain's files, in playing order.
    struct FeedFiles {
        std::string category;
        std::vector<std::string> paths;
    };
    const std::vector<FeedFiles>& RunFeedFiles() const { return runFeedFiles_; }
    // Why the last Start gave kPortFailed, as its diagnostics line says it ("COM1 (/dev/ttyS0):
    // ..."); empty after a Start that played.
    const std::string& StartFailure() const { return startFailure_; }
    // What a port leads to, as its messages name it ("/dev/ttyS0", "udp://127.0.0.1:10110"); a
    // device path or an address given for a port leads to itself.
    std::string PortTarget(const std::string& port) const {
        return PortNumber(port) ? PortDevice(settings_, port) : port;
    }
    // Stops the current run, sets the poll interval back to 0 and ends a pause with its run, so
    // the next Start plays.
    void Stop();

    // Speed factor (PlaybackClock::kSlowest..kFastest, or kMaxSpeed); false when refused. A run
    // that plays takes it at once, on every feed: the rest of each wait goes at the new speed.
    bool SetSpeed(double factor) { return playbackClock_.SetSpeed(factor, clock_.Now()); }
    double Speed() const { return playbackClock_.Speed(); }
    // Holds every feed before its next record / lets them go on from where they stood.
    void Pause() { playbackClock_.Pause(clock_.Now()); }
    void Resume() { playbackClock_.Resume(clock_.Now()); }
    bool Paused() const { return playbackClock_.Paused(); }
    // The current run's start time; none while nothing plays.
    std::optional<std::int64_t> StartAt() const {
        const PlaybackRun* run = runs_.Current();
        return run == nullptr ? std::nullopt : run->Settings().startAtMs;
    }

    // Seeking. Positions count recorded time from the current run's earliest first record
    // (engine/playback_clock.h). A run can be sought while it plays paced by the recorded times
    // (not at max speed, no poll interval), once its feeds have gathered at the start.
    bool CanSeek() const;
    // Moves every feed of the current run to `position`, clamped to the timeline (zero to its
    // length), paused or not; false when the run cannot be sought.
    bool Seek(std::chrono::microseconds position);
    // Where the current run stands on its timeline (a run that loops comes round to its start
    // again); none while nothing plays.
    std::optional<std::chrono::microseconds> Position() const;
    // The current run's timeline; none while nothing plays and until its feeds have gathered.
    std::optional<PlaybackClock::Timeline> Timeline() const;
    // Stops the current run only (the poll interval stays).
    void StopCurrent() { runs_.StopCurrent(); }
    // Stops and joins every run and only then empties the file index, which the workers read.
    // Nothing starts afterwards.
    void Exit();
    // A run's output failed under a write (standard output only; a line reopens instead).
    bool OutputFailed() const { return outputFailed_; }

    // The status now. The first time a run's recordings are seen to want more than its line
    // carries, that is also written to the diagnostics stream.
    SessionStatus Status();
    bool Playing() const { return runs_.HasCurrent(); }
    int RunningWorkers() const { return runs_.RunningWorkers(); }
    std::size_t KeptRuns() const { return runs_.KeptRuns(); }

    // Writes one line to the diagnostics stream; safe from any thread.
    void Diagnose(const std::string& line);

  private:
    class RunLine;

    // Stops and joins earlier runs; false once the session has exited.
    bool ClearForStart();
    // Opens the plan's lines and makes a run on them the current one; null (reported) when one
    // cannot be opened.
    PlaybackRun* OpenRun(const std::vector<std::string>& outputs, const RunSettings& settings);
    // Opens one line; none (reported) when it cannot be.
    std::optional<PlaybackLine> OpenLine(const std::string& output, bool alone);
    // Tells how a run's output ended, once its workers have.
    void RunEnded(const PlaybackRun& run);

    SiteSettings settings_;
    SessionEvents& events_;
    PacingClock& clock_;
    std::ostream& diagnostics_;
    const std::string programName_;
    std::mutex diagnosticsLock_;
    WriteLock writeLock_;
    RawFileIndex files_;
    std::optional<std::string> filesDirectory_;  // none: the data directory
    std::uint64_t runsStarted_ = 0;
    std::vector<FeedFiles> runFeedFiles_;  // of the latest run
    std::atomic<std::int32_t> pollInterval_{0};
    PlaybackClock playbackClock_;
    PosixThreadScheduling scheduling_;
    bool exited_ = false;
    bool outputFailed_ = false;
    // The current run's port and target, and whether its overload was told.
    std::string currentPort_;
    std::string currentWhere_;
    std::vector<std::string> currentLines_;
    std::vector<std::vector<std::size_t>> currentFeedLines_;
    bool overloadTold_ = false;
    std::string startFailure_;
    LineLocks lineLocks_;
    PlaybackRuns runs_;  // last: its workers use everything above, so they end first
};

}  // namespace sondrel
