/*
 * Keeps every run in a list that owns it, with a bare pointer marking the one still playing. A run
 * ends in two steps, a stop that does not wait and a later join that does, and only a joined run
 * is dropped from the list.
 */
#include "session/playback_runs.h"

#include <algorithm>

namespace sondrel {

PlaybackRuns::~PlaybackRuns() {
    StopAndJoinAll();
}

PlaybackRun& PlaybackRuns::Begin(std::unique_ptr<Output> output, const PlaybackContext& context,
                                 std::unique_ptr<LineEvents> lineEvents) {
    runs_.push_back(
        std::make_unique<PlaybackRun>(std::move(output), context, std::move(lineEvents)));
    // The pointer stays good while the list grows, because the list moves its owning pointers and
    // not the runs themselves.
    current_ = runs_.back().get();
    return *current_;
}

PlaybackRun& PlaybackRuns::Begin(std::vector<PlaybackLine> lines, const PlaybackContext& context) {
    runs_.push_back(std::make_unique<PlaybackRun>(std::move(lines), context));
    current_ = runs_.back().get();
    return *current_;
}

void PlaybackRuns::StopCurrent() {
    if (current_ == nullptr) return;
    current_->Stop();
    current_ = nullptr;
}

void PlaybackRuns::JoinStopped(const Ended& ended) {
    for (auto& run : runs_) {
        if (run.get() == current_) continue;
        run->Join();
        if (ended) ended(*run);
    }
    std::erase_if(runs_, [this](const auto& run) { return run.get() != current_; });
}

void PlaybackRuns::StopAndJoinAll(const Ended& ended) {
    // Every run is told to stop before the first join, so their workers wind down together and not
    // one run after another.
    for (auto& run : runs_) run->Stop();
    current_ = nullptr;
    for (auto& run : runs_) {
        run->Join();
        if (ended) ended(*run);
    }
    runs_.clear();
}

int PlaybackRuns::RunningWorkers() const {
    int running = 0;
    for (const auto& run : runs_) running += run->RunningWorkers();
    return running;
}

}  // namespace sondrel
