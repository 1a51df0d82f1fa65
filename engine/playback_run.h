// One simulation run: the lines it writes to and the workers playing into them.
//
// Start creates a run on the lines it has opened (the dialog's one, or several for a player that
// sends each feed to its own line, engine/playback_line.h) and starts one worker per chosen file,
// each writing to the lines its feed goes to. Stop raises the run's stop signal and closes every
// output: every pacing wait and every send held up by flow control ends at once, and no worker
// sends again. A worker of a stopped run therefore never reaches an output that a later Start
// opened. Tearing a run down (Join or the destructor) waits for its workers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/feed_status.h"
#include "engine/line_load.h"
#include "engine/line_writer.h"
#include "engine/outputs/output.h"
#include "engine/playback_context.h"
#include "engine/playback_line.h"
#include "platform/stop_signal.h"

namespace sondrel {

class PlaybackRun {
  public:
    // `lineEvents`: what `output` reports its line's losses to; kept until the output is gone.
    // Either may be null (a run without output ends each worker at its first record).
    // The run alone owns `output`.
    PlaybackRun(std::unique_ptr<Output> output, PlaybackContext context,
                std::unique_ptr<LineEvents> lineEvents = nullptr);
    // A run on several lines, which it alone owns.
    PlaybackRun(std::vector<PlaybackLine> lines, PlaybackContext context);
    PlaybackRun(const PlaybackRun&) = delete;
    PlaybackRun& operator=(const PlaybackRun&) = delete;
    ~PlaybackRun();  // Stop, then Join

    // A feed: the chain that begins at `startKey` of the file index, each record written to the
    // lines numbered `lines` (in the order the run was given them).
    struct Feed {
        std::int32_t startKey = 0;
        std::vector<std::size_t> lines = {0};
    };
    // Starts one worker per feed. The feeds started together gather at the start of the run's
    // clock (engine/playback_clock.h): it stands still until each has its first record in hand.
    // A thread the system cannot create is passed over; the others still play.
    void StartWorkers(const std::vector<Feed>& feeds);
    // One feed, on its own.
    void StartWorker(std::int32_t startKey, const std::vector<std::size_t>& lines = {0}) {
        StartWorkers({{startKey, lines}});
    }
    // Raises the stop signal and closes the output; returns without waiting for the workers.
    void Stop();
    // Waits until every worker has ended.
    void Join();
    // The number of workers that have not ended yet.
    int RunningWorkers() const;
    // What each worker is doing, in the order they were started.
    std::vector<FeedStatus> Feeds() const { return board_.Read(); }
    LineLoad::Rates Load(LineLoad::Clock::time_point now) const { return load_.Read(now); }
    // What the run's one line carries, bytes/s; none for a network output, no output or a run
    // on several lines (whose load is spread over them).
    std::optional<double> Capacity() const;
    // How each output that failed ended, once the workers have (Output::FailureCause): what it
    // led to and why.
    struct OutputFault {
        std::string where;
        std::string cause;
    };
    std::vector<OutputFault> OutputFailures() const;
    // How the run plays, as it was made.
    const RunSettings& Settings() const { return context_.settings; }

  private:
    void StartWorkerLocked(const Feed& feed, PlaybackClock::Seat seat);  // workersLock_ held

    std::vector<PlaybackLine> lines_;
    PlaybackContext context_;
    StopSignal stop_;
    // One per line with an output, in the order of lines_ (null for a line without one); gone
    // before the outputs they write to.
    std::vector<std::unique_ptr<LineWriter>> writers_;
    FeedStatusBoard board_;
    LineLoad load_;
    std::atomic<int> running_{0};
    std::mutex workersLock_;
    std::vector<std::jthread> workers_;
};

}  // namespace sondrel
