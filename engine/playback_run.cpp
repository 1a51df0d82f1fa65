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
    for (PlaybackLine& line : lines_) {
        if (!line.output) {
            writers_.push_back(nullptr);
            continue;
        }
        line.output->SetBacklog(context_.settings.lineBacklog);
        std::vector<WriteLock*> locks = line.locks;
        if (locks.empty()) locks.push_back(&context_.writeLock);
        writers_.push_back(std::make_unique<LineWriter>(
            *line.output, std::move(locks), line.events.get(), context_.clock,
            context_.playbackClock, stop_, context_.settings.lineBacklog));
    }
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
        targets.push_back({lines_[index].output.get(), writers_[index].get()});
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
            // What the feed handed its lines leaves before it reads as ended (a run played
            // once ends with its last record on the wire), unless the run stops first.
            for (const LineTarget& target : targets) {
                if (target.writer != nullptr) target.writer->Drain();
            }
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
    // The writers let go of what they hold; Close wakes a send held up by flow control and
    // returns once nothing uses the line.
    for (auto& writer : writers_) {
        if (writer) writer->Stop();
    }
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
    // A writer's thread ends at Stop; until then it may still have records to write.
    if (stop_.Raised()) {
        for (auto& writer : writers_) {
            if (writer) writer->Join();
        }
    }
}

int PlaybackRun::RunningWorkers() const {
    return running_.load();
}

}  // namespace sondrel
