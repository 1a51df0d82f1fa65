#include "engine/playback_run.h"

#include <exception>
#include <system_error>

#include "engine/playback_worker.h"

namespace sondrel {

namespace {

std::vector<PlaybackLine> OneLine(std::unique_ptr<Output> output,
                                  std::unique_ptr<LineEvents> lineEvents) {
    std::vector<PlaybackLine> lines(1);
    lines.front().events = std::move(lineEvents);
    lines.front().output = std::move(output);
    return lines;
}

}  // namespace

PlaybackRun::PlaybackRun(std::unique_ptr<Output> output, PlaybackContext context,
                         std::unique_ptr<LineEvents> lineEvents)
    : PlaybackRun(OneLine(std::move(output), std::move(lineEvents)), context) {}

PlaybackRun::PlaybackRun(std::vector<PlaybackLine> lines, PlaybackContext context)
    : lines_(std::move(lines)), context_(context), load_(context_.clock.Now()) {
    // The run's recorded time begins now, for every feed alike.
    context_.playbackClock.Restart(context_.clock.Now());
}

std::optional<double> PlaybackRun::Capacity() const {
    if (lines_.size() != 1 || !lines_.front().output) return std::nullopt;
    return lines_.front().output->CapacityBytesPerSecond();
}

std::vector<PlaybackRun::OutputFault> PlaybackRun::OutputFailures() const {
    std::vector<OutputFault> faults;
    for (const PlaybackLine& line : lines_) {
        if (!line.output) continue;
        if (auto cause = line.output->FailureCause()) {
            faults.push_back({line.output->Where(), std::move(*cause)});
        }
    }
    return faults;
}

PlaybackRun::~PlaybackRun() {
    Stop();
    Join();
}

void PlaybackRun::StartWorkers(const std::vector<Feed>& feeds) {
    std::lock_guard guard(workersLock_);
    // Every feed is seated before any thread starts, so the start's gathering waits for all.
    std::vector<PlaybackClock::Seat> seats =
        context_.playbackClock.TakeSeats(feeds.size(), context_.clock);
    std::exception_ptr failure;
    for (std::size_t i = 0; i < feeds.size(); ++i) {
        try {
            StartWorkerLocked(feeds[i], std::move(seats[i]));
        } catch (const std::system_error&) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

void PlaybackRun::StartWorkerLocked(const Feed& feed, PlaybackClock::Seat seat) {
    std::vector<LineTarget> targets;
    for (const std::size_t index : feed.lines) {
        if (index >= lines_.size()) continue;
        const PlaybackLine& line = lines_[index];
        targets.push_back({line.output.get(), line.locks});
        if (targets.back().locks.empty()) targets.back().locks.push_back(&context_.writeLock);
    }
    FeedStatusBoard::Slot& status = board_.Add();
    // Counted before the thread exists, so its own decrement can never come first; a thread
    // that could not be created takes its count back, or the run would never read as ended.
    // Its seat goes with the failed attempt, so the gathering does not wait for it.
    running_.fetch_add(1);
    try {
        workers_.emplace_back([this, startKey = feed.startKey, &status,
                               targets = std::move(targets), seat = std::move(seat)]() mutable {
            struct Ended {
                std::atomic<int>& running;
                PlaybackEvents& events;
                ~Ended() {
                    running.fetch_sub(1);
                    events.FeedEnded();
                }
            } ended{running_, context_.events};
            RunPlaybackWorker(startKey, context_, targets, stop_, status, load_, std::move(seat));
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
    for (PlaybackLine& line : lines_) {
        if (line.output) line.output->Close();
    }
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
