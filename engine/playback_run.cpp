#include "engine/playback_run.h"

#include "engine/playback_worker.h"

namespace sondrel {

PlaybackRun::PlaybackRun(std::unique_ptr<Output> output, PlaybackContext context,
                         std::unique_ptr<LineEvents> lineEvents)
    : lineEvents_(std::move(lineEvents)),
      output_(std::move(output)),
      context_(context),
      load_(context_.clock.Now()) {
    // The run's recorded time begins now, for every feed alike.
    context_.playbackClock.Restart(context_.clock.Now());
}

std::optional<double> PlaybackRun::Capacity() const {
    return output_ ? output_->CapacityBytesPerSecond() : std::nullopt;
}

std::optional<std::string> PlaybackRun::OutputFailure() const {
    return output_ ? output_->FailureCause() : std::nullopt;
}

std::string PlaybackRun::OutputWhere() const {
    return output_ ? output_->Where() : std::string();
}

PlaybackRun::~PlaybackRun() {
    Stop();
    Join();
}

void PlaybackRun::StartWorker(std::int32_t startKey) {
    std::lock_guard guard(workersLock_);
    FeedStatusBoard::Slot& status = board_.Add();
    // Counted before the thread exists, so its own decrement can never come first; a thread
    // that could not be created takes its count back, or the run would never read as ended.
    running_.fetch_add(1);
    try {
        workers_.emplace_back([this, startKey, &status] {
            struct Ended {
                std::atomic<int>& running;
                PlaybackEvents& events;
                ~Ended() {
                    running.fetch_sub(1);
                    events.FeedEnded();
                }
            } ended{running_, context_.events};
            RunPlaybackWorker(startKey, context_, output_.get(), stop_, status, load_);
        });
    } catch (...) {
        running_.fetch_sub(1);
        status.Update([](FeedStatus& s) {
            s.state = FeedState::kEnded;
            s.endReason = "no thread";
        });
        throw;
    }
}

void PlaybackRun::Stop() {
    stop_.Raise();
    context_.playbackClock.WakeAll();  // a paused worker looks at its stop signal again
    // Close wakes a send held up by flow control and returns once nothing uses the line.
    if (output_) output_->Close();
}

void PlaybackRun::Join() {
    std::vector<std::jthread> workers;
    {
        std::lock_guard guard(workersLock_);
        workers.swap(workers_);
    }
    for (auto& worker : workers) {
        if (worker.joinable()) worker.join();
    }
}

int PlaybackRun::RunningWorkers() const {
    return running_.load();
}

}  // namespace sondrel
