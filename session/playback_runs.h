// The simulation runs of a playback session.
//
// Each Start makes a new run (its own output and workers); at most one is current, the one whose
// output is open. Stop stops the current run and returns at once: its workers end within moments,
// and the run is kept until they are joined, at the next Start or at Exit, so the user-interface
// thread never waits on them while the operator works. Exit stops every run and joins them all.

#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/playback_run.h"

namespace sondrel {

class PlaybackRuns {
  public:
    PlaybackRuns() = default;
    ~PlaybackRuns();  // stops and joins every run
    PlaybackRuns(const PlaybackRuns&) = delete;
    PlaybackRuns& operator=(const PlaybackRuns&) = delete;

    // Makes a run on `output` the current one. There must be no current run.
    PlaybackRun& Begin(std::unique_ptr<Output> output, const PlaybackContext& context,
                       std::unique_ptr<LineEvents> lineEvents);
    // Makes a run on `lines` the current one. There must be no current run.
    PlaybackRun& Begin(std::vector<PlaybackLine> lines, const PlaybackContext& context);
    bool HasCurrent() const { return current_ != nullptr; }
    PlaybackRun* Current() const { return current_; }

    // Stops the current run, if any (its output closes); returns at once.
    void StopCurrent();
    // What is told of each run joined, before it is dropped.
    using Ended = std::function<void(const PlaybackRun&)>;
    // Joins and drops every stopped run.
    void JoinStopped(const Ended& ended = {});
    // Stops every run and joins them all.
    void StopAndJoinAll(const Ended& ended = {});

    int RunningWorkers() const;
    std::size_t KeptRuns() const { return runs_.size(); }

  private:
    std::vector<std::unique_ptr<PlaybackRun>> runs_;
    PlaybackRun* current_ = nullptr;
};

}  // namespace sondrel
