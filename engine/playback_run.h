// One simulation run: the output it writes to and the workers playing into it.
//
// Start creates a run on the output it has opened and starts one worker per chosen file. Stop
// raises the run's stop signal and closes its output: every pacing wait and every send held up
// by flow control ends at once, and no worker sends again. A worker of a stopped run therefore
// never reaches an output that a later Start opened. Tearing a run down (Join or the destructor)
// waits for its workers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/feed_status.h"
#include "engine/line_load.h"
#include "engine/outputs/output.h"
#include "engine/playback_context.h"
#include "platform/stop_signal.h"

namespace sondrel {

class PlaybackRun {
  public:
    // `lineEvents`: what `output` reports its line's losses to; kept until the output is gone.
    // Either may be null (a run without output ends each worker at its first record).
    // The run alone owns `output`.
    PlaybackRun(std::unique_ptr<Output> output, PlaybackContext context,
                std::unique_ptr<LineEvents> lineEvents = nullptr);
    PlaybackRun(const PlaybackRun&) = delete;
    PlaybackRun& operator=(const PlaybackRun&) = delete;
    ~PlaybackRun();  // Stop, then Join

    // Starts a worker on the chain that begins at `startKey` of the file index.
    void StartWorker(std::int32_t startKey);
    // Raises the stop signal and closes the output; returns without waiting for the workers.
    void Stop();
    // Waits until every worker has ended.
    void Join();
    // The number of workers that have not ended yet.
    int RunningWorkers() const;
    // What each worker is doing, in the order they were started.
    std::vector<FeedStatus> Feeds() const { return board_.Read(); }
    LineLoad::Rates Load(LineLoad::Clock::time_point now) const { return load_.Read(now); }
    // What the output's line carries, bytes/s; none for a network output (or no output).
    std::optional<double> Capacity() const;
    // How the output ended, once the workers have (Output::FailureCause), and what it led to;
    // none and "" without an output.
    std::optional<std::string> OutputFailure() const;
    std::string OutputWhere() const;

  private:
    std::unique_ptr<LineEvents> lineEvents_;  // outlives output_, which reports to it
    std::unique_ptr<Output> output_;
    PlaybackContext context_;
    StopSignal stop_;
    FeedStatusBoard board_;
    LineLoad load_;
    std::atomic<int> running_{0};
    std::mutex workersLock_;
    std::vector<std::jthread> workers_;
};

}  // namespace sondrel
