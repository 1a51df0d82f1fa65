// What the player hears from its session: a file that cannot be played is told at once and
// makes the exit status 1; a start time a feed never reaches is told, and the feed plays from its
// beginning; a feed that ends wakes the main loop, which ends once they all have.
// Records sent are not told one by one: the feeds' status counts them, and a player that plays
// as fast as the output takes records must spend nothing per record here.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/play_messages.h"
#include "platform/wakeup_event.h"
#include "session/playback_session.h"

namespace sondrel::play {

class PlayEvents : public SessionEvents {
  public:
    PlayEvents(MessageQueue& messages, WakeupEvent& wakeup)
        : messages_(messages), wakeup_(wakeup) {}

    void RecordSent(const std::string&) override {}
    void RecordsSent(const std::vector<std::string_view>&) override {}
    void FileProblemFound(FileProblem problem, const std::string& fileName) override;
    void BadChecksumFound(const std::string& fileName, std::string_view record) override;
    void LineNotOfFormFound(const std::string& fileName, std::string_view form,
                            std::uint64_t line) override;
    void LinesNotOfFormCounted(const std::string& fileName, std::string_view form,
                               std::uint64_t count, std::uint64_t firstLine) override;
    // A line on standard error; the feed plays from its beginning.
    void StartTimeNotReached(const std::string& category, std::int64_t startAtMs) override;
    void FeedEnded() override { wakeup_.Notify(); }
    void RunBegins() override {}
    // The session writes lost and back lines itself.
    void LineChanged(bool, const std::string&) override {}

    bool AnyFileProblem() const { return fileProblems_.load() > 0; }

  private:
    MessageQueue& messages_;
    WakeupEvent& wakeup_;
    std::atomic<int> fileProblems_{0};
};

}  // namespace sondrel::play
